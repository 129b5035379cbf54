// The components of an iCalendar text, found by their BEGIN and END lines
// in one pass before any parser sees them. A file nested deeper than
// MaxNesting levels (its outermost VCALENDAR level 1, an event in it level
// 2) is refused, so no reader that descends into components recursively can
// run out of stack on one.
#pragma once

#include <string_view>
#include <vector>

constexpr int MaxNesting = 64;

// Each component that stands by itself: every one inside a VCALENDAR at the
// outermost level, and every other outermost one (a file of bare VEVENTs).
// A piece runs from its BEGIN line through its END line, or to the end of
// the text when it is cut off; an END that closes nothing is in no piece.
// Lines end with LF (a CR before it stays); a line that begins with a space
// or a tab continues the one before. Fails with "Invalid file format" when
// components are nested deeper than MaxNesting.
std::vector<std::string_view> StandaloneComponents(std::string_view text);
