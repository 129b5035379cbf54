/*
 * Checks a date field of ten fixed positions, eight digits and two separators, that is edited by
 * overwriting and blanking and never by shifting text. Most tests walk a table: for each row a
 * fresh DateMask is built from the row's settings and filled through SetText, then driven by keys
 * or clicks, and its text and cursor are compared with the row. Play turns a string into key
 * calls, so a row can hold a whole editing session. Because SetText puts the cursor at 0, the key
 * strings count their moves from there. Rows share no state, and SCOPED_TRACE names the one that
 * fails.
 */
#include "toolkit/date_mask.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The order fixes where the separators stand: positions 2 and 5 when the year comes last, 4 and 7
// when it comes first. The expected cursors below follow from that, so the year starts at 6 in the
// first two settings and at 0 in the third. Each setting has its own separator, which lets the
// tables show that a foreign one is refused.
constexpr DateSettings MonthDayYear {DateOrder::MonthDayYear, '/'};
constexpr DateSettings DayMonthYear {DateOrder::DayMonthYear, '.'};
constexpr DateSettings YearMonthDay {DateOrder::YearMonthDay, '-'};

// Plays keys on the mask: 'B' Backspace, 'D' Delete, '<' '>' Left and Right,
// '{' '}' the same with Shift, '^' Home, '$' End, '*' select all; any other
// character is typed. Returns whether a key was refused.
bool Play(DateMask& mask, const std::string& keys)
{
    // Once set, this stays set, and the remaining keys are still played: "1x2" ends with 12 in the
    // first group and still returns true.
    bool refused = false;
    for (char key : keys) {
        switch (key) {
        case 'B':
            mask.DeleteBackward();
            break;
        case 'D':
            mask.DeleteForward();
            break;
        case '<':
            mask.MoveLeft();
            break;
        case '>':
            mask.MoveRight();
            break;
        // The true argument extends the selection instead of dropping it. From the end, "{{{{"
        // moves the cursor 10, 9, 8, 7, 6 with the anchor left at 10, so a following 'D' blanks
        // the four year positions.
        case '{':
            mask.MoveLeft(true);
            break;
        case '}':
            mask.MoveRight(true);
            break;
        case '^':
            mask.MoveHome();
            break;
        case '$':
            mask.MoveEnd();
            break;
        case '*':
            mask.SelectAll();
            break;
        default:
            // Only typed characters can count as refused. A move or deletion that has nowhere to
            // go, such as "$D" or "<" at the start, leaves the result false.
            if (!mask.Type(key))
                refused = true;
        }
    }
    return refused;
}

TEST(DateMaskTest, ProgramTextIsFittedGroupByGroup)
{
    // The expected text is that of Text(), where a blank position is a space; the key tests
    // further down compare DisplayText() instead.
    struct Case {
        const char* name;
        DateSettings settings;
        const char* text;
        const char* expected;
    };
    // Each group is fitted to its own width from the right: "123/4567/019950" keeps 23, 67 and
    // 9950, while "3" becomes " 3". With '/' as separator, "3.7.1995" is one single group, so only
    // its last two characters, 95, land in the month and the other groups stay blank.
    const Case cases[] = {
        {"short groups are right-aligned", MonthDayYear, "3/7/1995", " 3/ 7/1995"},
        {"a short year is right-aligned too", MonthDayYear, "3/7/150", " 3/ 7/ 150"},
        {"a full date stays as it is", MonthDayYear, "12/25/1990", "12/25/1990"},
        {"an empty text gives an empty field", MonthDayYear, "", "  /  /    "},
        {"long groups keep their last digits", MonthDayYear, "123/4567/019950", "23/67/9950"},
        {"missing groups stay blank", MonthDayYear, "3/7", " 3/ 7/    "},
        {"an empty group stays blank", MonthDayYear, "3//1995", " 3/  /1995"},
        {"pieces after the third are ignored", MonthDayYear, "1/2/1995/4", " 1/ 2/1995"},
        {"the field's own reading fits back unchanged", MonthDayYear, " 3/ 7/ 150", " 3/ 7/ 150"},
        {"only the field's separator divides", MonthDayYear, "3.7.1995", "95/  /    "},
        {"day-month-year with '.'", DayMonthYear, "7.3.1995", " 7. 3.1995"},
        {"year-month-day puts the four-digit group first", YearMonthDay, "1995-3-7", "1995- 3- 7"},
        {"year-month-day with a short year", YearMonthDay, "150-3-7", " 150- 3- 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DateMask mask(c.settings);
        // Moves the cursor to 10 first, so that the check for 0 below proves that SetText resets
        // it.
        mask.MoveEnd();
        mask.SetText(c.text);
        EXPECT_EQ(mask.Text(), c.expected);
        EXPECT_EQ(mask.Cursor(), 0);
        EXPECT_FALSE(mask.HasSelection());
    }
}

TEST(DateMaskTest, DisplayShowsBlanksAsUnderscores)
{
    // No SetText here: a newly built mask must already equal an empty field, with its separators
    // in place.
    DateMask mask(MonthDayYear);
    EXPECT_EQ(mask.Text(), "  /  /    ");
    EXPECT_EQ(mask.DisplayText(), "__/__/____");
    mask.SetText("3/7/1995");
    EXPECT_EQ(mask.DisplayText(), "_3/_7/1995");

    DateMask dotted(DayMonthYear);
    dotted.SetText("7.3.150");
    EXPECT_EQ(dotted.DisplayText(), "_7._3._150");
}

TEST(DateMaskTest, KeysEditPositionByPosition)
{
    // A row's keys are played after its text is set, and refused covers the whole string, not just
    // the last key.
    struct Case {
        const char* name;
        DateSettings settings;
        const char* text;
        const char* keys;
        const char* expected; // as shown
        // From 0 to 10, where 10 is behind the last digit. It is never 2 or 5 (4 or 7 with the
        // year first), because filling a group also steps over the separator: "0704" fills
        // positions 0, 1, 3 and 4 and ends at 6.
        int cursor;
        bool refused;
    };
    // The separator key depends on what came before it. In "03/" the 3 has already carried the
    // cursor to 3, so the '/' is accepted without moving; in "12//" the second '/' goes on to 6.
    // Replacing a selection also differs from overwriting: over 10.10.2000, "*2.1.2001" blanks
    // everything at its first digit and gives 2_.1_.2001, while "^2.1.2001" leaves the old zeros
    // standing and gives 20.10.2001.
    const Case cases[] = {
        // Typing digits.
        {"digits overwrite from the start and step over the separator", MonthDayYear, "12/25/1990", "0704",
         "07/04/1990", 6, false},
        {"an empty field typed full", MonthDayYear, "", "12251990", "12/25/1990", 10, false},
        {"a digit at the end is refused", MonthDayYear, "12/25/1990", "$1", "12/25/1990", 10, true},
        {"typing stops at the end", MonthDayYear, "", "1225199012", "12/25/1990", 10, true},
        // The separator key.
        {"the separator jumps to the next group", MonthDayYear, "", "/", "__/__/____", 3, false},
        {"the separator jumps from inside a group", MonthDayYear, "12/25/1990", ">>>/", "12/25/1990", 6, false},
        {"the separator in the last group is refused", MonthDayYear, "", "///", "__/__/____", 6, true},
        {"a date typed with its separators", MonthDayYear, "", "12/25/1990", "12/25/1990", 10, false},
        {"single digits with separators stay where typed", MonthDayYear, "", "3/7/1995", "3_/7_/1995", 10, false},
        {"a second separator after a full group jumps on", MonthDayYear, "", "12//", "12/__/____", 6, false},
        {"a separator just after a digit that stepped over it is that separator", MonthDayYear, "", "03/", "03/__/____",
         3, false},
        {"a date typed as it reads over a selected one", MonthDayYear, "12/25/1990", "*03/07/1990", "03/07/1990", 10,
         false},
        // Refused characters.
        {"a letter is refused", MonthDayYear, "12/25/1990", "a", "12/25/1990", 0, true},
        {"a space is refused", MonthDayYear, "12/25/1990", ">> ", "12/25/1990", 3, true},
        {"another separator is refused", MonthDayYear, "", "3.", "3_/__/____", 1, true},
        {"typing goes on after a refused key", MonthDayYear, "", "1x2", "12/__/____", 3, true},
        // Delete and Backspace.
        {"Delete blanks the position at the cursor", MonthDayYear, "12/25/1990", ">D", "1_/25/1990", 1, false},
        {"Delete at the end does nothing", MonthDayYear, "12/25/1990", "$D", "12/25/1990", 10, false},
        {"Backspace blanks the position before the separator", MonthDayYear, "12/25/1990", ">>B", "1_/25/1990", 1,
         false},
        {"Backspace from the end", MonthDayYear, "12/25/1990", "$BBBB", "12/25/____", 6, false},
        {"Backspace across the whole field", MonthDayYear, "12/25/1990", "$BBBBBBBBBB", "__/__/____", 0, false},
        {"Backspace at the start does nothing", MonthDayYear, "12/25/1990", "B", "12/25/1990", 0, false},
        // Moves.
        {"Right steps over the separators", MonthDayYear, "", ">>>", "__/__/____", 4, false},
        {"Left steps over the separators", MonthDayYear, "", "$<<<<<", "__/__/____", 4, false},
        {"Right stops at the end", MonthDayYear, "", "$>", "__/__/____", 10, false},
        {"Left stops at the start", MonthDayYear, "", "<", "__/__/____", 0, false},
        {"Home after End", MonthDayYear, "12/25/1990", "$^1", "12/25/1990", 1, false},
        // Selections.
        {"Delete blanks a selection and keeps its separator", MonthDayYear, "12/25/1990", ">}}}D", "1_/__/1990", 1,
         false},
        {"Backspace blanks a selection", MonthDayYear, "12/25/1990", "*B", "__/__/____", 0, false},
        {"a digit replaces a selection", MonthDayYear, "12/25/1990", "*5", "5_/__/____", 1, false},
        {"a selection made leftwards", MonthDayYear, "12/25/1990", "${{{{D", "12/25/____", 6, false},
        {"Left ends a selection at its start", MonthDayYear, "12/25/1990", ">}}<9", "19/25/1990", 3, false},
        {"Right ends a selection at its end", MonthDayYear, "12/25/1990", "}}>9", "12/95/1990", 4, false},
        {"the separator blanks a selection and jumps from its start", MonthDayYear, "12/25/1990", "*/", "__/__/____", 3,
         false},
        {"the separator over a selection in the year is refused and blanks nothing", MonthDayYear, "12/25/1990", "${{/",
         "12/25/1990", 8, true},
        // Day-month-year with '.'.
        {"day-month-year typed with its separators", DayMonthYear, "", "25.12.1990", "25.12.1990", 10, false},
        {"'/' is refused under '.'", DayMonthYear, "", "3/", "3_.__.____", 1, true},
        {"Backspace over '.'", DayMonthYear, "25.12.1990", ">>B", "2_.12.1990", 1, false},
        {"a date typed over a selected one keeps none of its digits", DayMonthYear, "10.10.2000", "*2.1.2001",
         "2_.1_.2001", 10, false},
        {"the same keys from the start without a selection keep old digits", DayMonthYear, "10.10.2000", "^2.1.2001",
         "20.10.2001", 10, false},
        // Year-month-day with '-'.
        {"year-month-day typed full", YearMonthDay, "", "19901225", "1990-12-25", 10, false},
        {"year-month-day typed with its separators", YearMonthDay, "", "1990-12-25", "1990-12-25", 10, false},
        {"the separator jumps from the year to the month", YearMonthDay, "", "-", "____-__-__", 5, false},
        {"the separator in the day group is refused", YearMonthDay, "1990-12-25", "$<-", "1990-12-25", 9, true},
        {"Backspace over '-'", YearMonthDay, "1990-12-25", ">>>>>B", "1990-_2-25", 5, false},
        {"Right steps over both '-'", YearMonthDay, "", ">>>>>>", "____-__-__", 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DateMask mask(c.settings);
        // Must come before the keys, since it replaces the text and sends the cursor back to 0.
        mask.SetText(c.text);
        const bool refused = Play(mask, c.keys);
        EXPECT_EQ(mask.DisplayText(), c.expected);
        EXPECT_EQ(mask.Cursor(), c.cursor);
        EXPECT_EQ(refused, c.refused);
    }
}

TEST(DateMaskTest, ClicksNeverLeaveTheCursorOnASeparator)
{
    // The digit typed after the click shows that the reported cursor is also the position that
    // gets edited.
    struct Case {
        const char* name;
        DateSettings settings;
        int clicked;
        int cursor;
        const char* afterTyping9;
    };
    // A click on a separator goes to the first position of the group after it, so 2 becomes 3 and
    // 5 becomes 6. Clicks outside the field are clamped: 40 becomes 10 and -3 becomes 0.
    const Case cases[] = {
        {"inside a group", MonthDayYear, 1, 1, "19/25/1990"},
        {"before the first separator", MonthDayYear, 2, 3, "12/95/1990"},
        {"before the second separator", MonthDayYear, 5, 6, "12/25/9990"},
        {"after the last position", MonthDayYear, 10, 10, "12/25/1990"},
        {"beyond the text", MonthDayYear, 40, 10, "12/25/1990"},
        {"before the text", MonthDayYear, -3, 0, "92/25/1990"},
        {"before the year-month-day separators", YearMonthDay, 4, 5, "1990-92-25"},
        {"before the year-month-day day group", YearMonthDay, 7, 8, "1990-12-95"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DateMask mask(c.settings);
        // The same day in both layouts, already at full width, so SetText changes nothing in it.
        // The table has no day-month-year row, so two texts are enough.
        mask.SetText(c.settings.Order == DateOrder::YearMonthDay ? "1990-12-25" : "12/25/1990");
        mask.PlaceCursor(c.clicked);
        EXPECT_EQ(mask.Cursor(), c.cursor);
        EXPECT_FALSE(mask.HasSelection());
        // The result is ignored because the rows whose cursor is 10 have no position left to take
        // the digit; their text must come out unchanged.
        mask.Type('9');
        EXPECT_EQ(mask.DisplayText(), c.afterTyping9);
    }
}

TEST(DateMaskTest, MouseSelectionIsBlankedAsOne)
{
    DateMask mask(MonthDayYear);
    mask.SetText("12/25/1990");
    // The anchor comes first and the cursor second. The cursor end at 2 is moved on to 3, so the
    // deletion blanks positions 3, 4, 6 and 7, keeps the separator at 5 and leaves the cursor at
    // the lower end.
    mask.Select(8, 2); // dragged leftwards, ending before the first separator
    EXPECT_EQ(mask.Anchor(), 8);
    EXPECT_EQ(mask.Cursor(), 3);
    mask.DeleteForward();
    EXPECT_EQ(mask.DisplayText(), "12/__/__90");
    EXPECT_EQ(mask.Cursor(), 3);
    EXPECT_FALSE(mask.HasSelection());

    // A separator typed over a selection made after typing up to a separator
    // blanks it and goes on to the next group.
    mask.SetText("12/25/1990");
    // Typing 12 steps over the separator to 3, the state in which a following '/' would normally
    // be accepted without moving. The selection made next must end that state, so that the '/'
    // blanks the day and jumps to 6.
    EXPECT_FALSE(Play(mask, "^12"));
    mask.Select(3, 5);
    EXPECT_FALSE(Play(mask, "/"));
    EXPECT_EQ(mask.DisplayText(), "12/__/1990");
    EXPECT_EQ(mask.Cursor(), 6);
}

TEST(DateMaskTest, FirstBlankRequiredPositionIsTheFirstBlankYearPosition)
{
    struct Case {
        const char* name;
        DateSettings settings;
        const char* text;
        const char* keys;
        std::optional<int> firstBlank;
    };
    // Positions count from the start of the field, not of the year. "3/7/150" is fitted to " 150"
    // and so is blank at 6, and "$<<B" moves from 10 to 8 and blanks 7. Blank days and months are
    // passed over, so "//1990" gives no position.
    const Case cases[] = {
        {"a full date", MonthDayYear, "12/25/1990", "", std::nullopt},
        {"blank day and month do not count", MonthDayYear, "//1990", "", std::nullopt},
        {"an empty field", MonthDayYear, "", "", 6},
        {"a three-digit year", MonthDayYear, "3/7/150", "", 6},
        {"a year blanked at its end", MonthDayYear, "12/25/1990", "$B", 9},
        {"a year blanked inside", MonthDayYear, "12/25/1990", "$<<B", 7},
        {"year-month-day, year full", YearMonthDay, "1995-3-7", "", std::nullopt},
        {"year-month-day, a three-digit year", YearMonthDay, "150-3-7", "", 0},
        {"year-month-day, a year blanked inside", YearMonthDay, "1995-3-7", ">>>B", 2},
        {"day-month-year, an empty year", DayMonthYear, "7.3.", "", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DateMask mask(c.settings);
        mask.SetText(c.text);
        Play(mask, c.keys);
        EXPECT_EQ(mask.FirstBlankRequiredPosition(), c.firstBlank);
        // The two answers must agree in every row: the year is complete exactly when no blank
        // position is reported.
        EXPECT_EQ(mask.YearComplete(), !c.firstBlank.has_value());
    }
}

} // namespace
