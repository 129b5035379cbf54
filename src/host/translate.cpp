#include "host/translate.h"

#include <clocale>
#include <cstring>
#include <libintl.h>

namespace {

const char* const Domain = "dayspur";

// What StartTranslations was given, put in place at the first text looked
// up: reading the locale's settings and aliases costs a fifth of a test run
// that finds nothing due, which looks up no text at all.
struct Pending {
    bool Started = false;
    bool Ready = false;
    std::string Folder;
};

Pending& Translations()
{
    static Pending pending;
    return pending;
}

void MakeReady()
{
    Pending& pending = Translations();
    if (!pending.Started || pending.Ready)
        return;
    pending.Ready = true;
    std::setlocale(LC_MESSAGES, "");
    if (!pending.Folder.empty())
        ::bindtextdomain(Domain, pending.Folder.c_str());
    ::bind_textdomain_codeset(Domain, "UTF-8");
    // The C library's own messages (strerror's) in the same language come
    // as UTF-8 too, whatever LC_CTYPE says.
    ::bind_textdomain_codeset("libc", "UTF-8");
}

} // namespace

const char* Tr(const char* text)
{
    MakeReady();
    return ::dgettext(Domain, text);
}

const char* TrN(const char* one, const char* many, unsigned long n)
{
    MakeReady();
    return ::dngettext(Domain, one, many, n);
}

void FillPieces(std::string_view pattern, std::initializer_list<std::string_view> values,
                const std::function<void(std::string_view piece)>& append)
{
    std::size_t run = 0; // where the current run of the pattern's own text began
    std::size_t next = 0;
    auto endRun = [&](std::size_t at) {
        if (at > run)
            append(pattern.substr(run, at - run));
    };
    for (std::size_t at = 0; at + 1 < pattern.size(); ++at) {
        if (pattern[at] != '%')
            continue;
        std::size_t end = at + 1;
        std::size_t index = next;
        std::size_t number = 0;
        while (end < pattern.size() && pattern[end] >= '0' && pattern[end] <= '9')
            number = number * 10 + static_cast<std::size_t>(pattern[end++] - '0');
        if (end > at + 1) {
            if (end == pattern.size() || pattern[end] != '$' || number == 0)
                continue; // digits that are no position stand as text
            index = number - 1;
            ++end;
        }
        if (end == pattern.size())
            break;
        const char kind = pattern[end];
        if (kind == '%' && end == at + 1) {
            endRun(at + 1); // the first "%" stays, the second is skipped
            run = end + 1;
            at = end;
        } else if ((kind == 's' || kind == 'd') && index < values.size()) {
            endRun(at);
            append(values.begin()[index]);
            next = index + 1;
            run = end + 1;
            at = end;
        }
    }
    endRun(pattern.size());
}

std::string Filled(std::string_view pattern, std::initializer_list<std::string_view> values)
{
    std::string text;
    FillPieces(pattern, values, [&text](std::string_view piece) { text += piece; });
    return text;
}

void StartTranslations(const std::string& folder) { Translations() = {true, false, folder}; }

std::string SystemMessage(int error)
{
    MakeReady();
    return std::strerror(error);
}

std::string CatalogueLanguage()
{
    // The catalogue's header is the translation of the empty text; English
    // has none.
    MakeReady();
    const char* header = ::dgettext(Domain, "");
    if (!header || !*header)
        return {};
    const std::string_view text(header);
    const std::string_view key = "\nLanguage: ";
    std::string lines = "\n";
    lines += text;
    const std::size_t at = lines.find(key);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + key.size() - 1;
    const std::size_t end = text.find('\n', start);
    return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}
