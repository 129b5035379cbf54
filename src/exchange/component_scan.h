// The components of an iCalendar text, found by their BEGIN and END lines
// in one pass before any parser sees them. A file nested deeper than
// MaxNesting levels (its outermost VCALENDAR level 1, an event in it level
// 2) is refused, so no reader that descends into components recursively can
// run out of stack on one.
#pragma once

#include <functional>
#include <string_view>

constexpr int MaxNesting = 64;

// A property that the reader of the components reads, and how many of them
// in each component (the first ones). In place of the first one past that
// count comes the line Beyond, when there is one.
struct KeptProperty {
    const char* Name; // upper case
    int Count;
    const char* Beyond;
};

// Hands each component that stands by itself to take: every one inside a
// VCALENDAR at the outermost level, and every other outermost one. A piece
// runs from its BEGIN line through its END line, or to the end of the text
// when it is cut off; an END that closes nothing is in no piece. A piece
// holds its components' BEGIN and END lines and, of their properties, only
// those kept; of an event, nothing of the components inside it (alarms); of
// a line longer than 64 KiB, its first 64 KiB, so that what a parser builds of it stays within a small
// multiple of the text, whatever a component holds. Lines end with LF (a CR
// before it stays); a line that begins with a space or a tab continues the
// one before. Fails with "Invalid file format" when components are nested
// deeper than MaxNesting, before any piece nested that deep is handed on.
void ForEachStandaloneComponent(std::string_view text, std::initializer_list<KeptProperty> kept,
                                const std::function<void(std::string_view piece)>& take);
