// Texts a person reads, in the person's language: each comes from the gettext
// catalogue of the domain "dayspur" (glibc's own gettext), found through
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG as gettext looks for it. Under C,
// POSIX or a language with no catalogue every text is the English written in
// the source, byte for byte. Texts that are stored (event files, settings,
// the once-a-day record, exports) never go through here.
//
// xgettext finds the texts by these keywords (po/CMakeLists.txt):
//   Tr:1  TrN:1,2  TrMark:1  QTr:1
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

// The catalogue's text for text, or text itself when there is none.
const char* Tr(const char* text);
// The form of one or many for the count n, by the language's plural rule.
const char* TrN(const char* one, const char* many, unsigned long n);
// Marks a text of a static table for the catalogue without looking it up;
// Tr() translates it where it is shown.
constexpr const char* TrMark(const char* text) { return text; }

// Fills a translated pattern: "%s" and "%d" take the next value, "%N$s" and
// "%N$d" the Nth (so a language may put them in another order), "%%" is a
// "%". The values are given as text, numbers already written out, and may
// hold any byte.
std::string Filled(std::string_view pattern, std::initializer_list<std::string_view> values);
// The same, handing the pattern's own runs of text and the values, in their
// order, to append one by one (for a text that is cut where it is joined).
void FillPieces(std::string_view pattern, std::initializer_list<std::string_view> values,
                const std::function<void(std::string_view piece)>& append);

// Sets the messages locale from the environment (LC_MESSAGES only: dates and
// numbers keep the handling of host/regional.h) and binds the domain to the
// compiled catalogues in folder (LANG/LC_MESSAGES/dayspur.mo below it), with
// every text given as UTF-8. An empty folder leaves gettext's own. This is
// done at the first text looked up, so a run that shows nothing pays nothing
// for it.
void StartTranslations(const std::string& folder);

// The C library's message for an error number (strerror's), in the person's
// language once StartTranslations was called.
std::string SystemMessage(int error);

// The language of the catalogue the texts come from ("de", "pt_BR"), empty
// when they are the English of the source.
std::string CatalogueLanguage();
