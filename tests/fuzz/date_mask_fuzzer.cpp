// The date field's key rules under any sequence of keys, cursor moves,
// selections and program texts. After every step: ten positions with the
// separator exactly at its two places and a digit or a blank everywhere
// else, the cursor never on a separator, the shown text the same with "_"
// for blanks, the text fitting back as it is, and each key doing only what
// it does. A complete field reads as a date, or fails with the date message.
//
// Input: the order, the separator, then one step a byte (the high four bits
// the step, the low four its argument).
#include "calendar/date_text.h"
#include "fuzz_support.h"
#include "host/failure.h"
#include "toolkit/date_mask.h"

#include <algorithm>
#include <cstdint>

namespace {

char SeparatorOf(std::uint8_t byte)
{
    static const std::string plain = [] {
        std::string chars;
        for (char c = '!'; c <= '~'; ++c)
            if (c < '0' || c > '9')
                chars += c;
        return chars;
    }();
    return plain[byte % plain.size()];
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void CheckShape(const DateMask& mask, DateSettings settings)
{
    const std::string text = mask.Text();
    const std::string shown = mask.DisplayText();
    FUZZ_CHECK(text.size() == static_cast<std::size_t>(DateMask::Length));
    FUZZ_CHECK(shown.size() == text.size());
    int separators = 0;
    for (int p = 0; p < DateMask::Length; ++p) {
        if (mask.IsSeparatorPosition(p)) {
            ++separators;
            FUZZ_CHECK(text[p] == settings.Separator && shown[p] == settings.Separator);
        } else {
            FUZZ_CHECK(IsDigit(text[p]) || text[p] == ' ');
            FUZZ_CHECK(shown[p] == (text[p] == ' ' ? '_' : text[p]));
        }
    }
    FUZZ_CHECK(separators == 2);
    FUZZ_CHECK(mask.IsSeparatorPosition(settings.Order == DateOrder::YearMonthDay ? 4 : 2));
    FUZZ_CHECK(mask.Cursor() >= 0 && mask.Cursor() <= DateMask::Length);
    FUZZ_CHECK(!mask.IsSeparatorPosition(mask.Cursor()));
    FUZZ_CHECK(mask.Anchor() >= 0 && mask.Anchor() <= DateMask::Length);
    FUZZ_CHECK(mask.HasSelection() == (mask.Anchor() != mask.Cursor()));

    const int yearFirst = settings.Order == DateOrder::YearMonthDay ? 0 : 6;
    std::optional<int> blank;
    for (int p = yearFirst; p < yearFirst + 4 && !blank; ++p)
        if (text[p] == ' ')
            blank = p;
    FUZZ_CHECK(mask.FirstBlankRequiredPosition() == blank);
    FUZZ_CHECK(mask.YearComplete() == !blank);

    // Set as a program text, the field's own text keeps each group's digits,
    // right-aligned: as it was, where no blank stands after a digit.
    std::string aligned = text;
    for (int start = 0; start < DateMask::Length;) {
        int end = start;
        while (end < DateMask::Length && !mask.IsSeparatorPosition(end))
            ++end;
        std::string digits;
        for (int p = start; p < end; ++p)
            if (text[p] != ' ')
                digits += text[p];
        aligned.replace(start, end - start, std::string(end - start - digits.size(), ' ') + digits);
        start = end + 1;
    }
    DateMask fitted(settings);
    fitted.SetText(text);
    FUZZ_CHECK(fitted.Text() == aligned);
    FUZZ_CHECK(fitted.Cursor() == 0 && !fitted.HasSelection());

    if (mask.YearComplete()) {
        try {
            TDateTime date = ParseDateText(text, settings);
            DateMask again(settings);
            again.SetText(DateFieldText(DateToParts(date), settings));
            FUZZ_CHECK(ParseDateText(again.Text(), settings) == date);
        } catch (const Failure& failure) {
            FUZZ_CHECK(failure.Message() == "'" + text + "' is not a valid date");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FixTheClock();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const DateOrder orders[] = {DateOrder::MonthDayYear, DateOrder::DayMonthYear, DateOrder::YearMonthDay};
    const DateSettings settings {orders[data[0] % 3], SeparatorOf(data[1])};
    DateMask mask(settings);
    CheckShape(mask, settings);
    FUZZ_CHECK(mask.DisplayText().find_first_not_of(std::string("_") + settings.Separator) == std::string::npos);

    for (std::size_t i = 2; i < size; ++i) {
        const int step = data[i] >> 4, argument = data[i] & 0xF;
        const std::string text = mask.Text();
        const int cursor = mask.Cursor(), anchor = mask.Anchor();
        const bool selection = mask.HasSelection();
        const int first = std::min(cursor, anchor), last = std::max(cursor, anchor);
        switch (step) {
        case 0:
        case 1:
        case 2: {
            const char digit = static_cast<char>('0' + (step * 16 + argument) % 10);
            const bool typed = mask.Type(digit);
            if (!selection) {
                FUZZ_CHECK(typed == (cursor < DateMask::Length));
                std::string expected = text;
                if (typed)
                    expected[cursor] = digit;
                FUZZ_CHECK(mask.Text() == expected);
                FUZZ_CHECK(mask.Cursor() >= cursor);
            } else if (typed) {
                // The selection was blanked first, then the digit went in
                // at its start (past a separator an anchor may rest on).
                const int at = mask.IsSeparatorPosition(first) ? first + 1 : first;
                FUZZ_CHECK(mask.Text()[at] == digit);
                for (int p = first; p < last; ++p)
                    if (p != at)
                        FUZZ_CHECK(mask.Text()[p] == (mask.IsSeparatorPosition(p) ? settings.Separator : ' '));
            }
            break;
        }
        case 3:
            // The separator only moves the cursor.
            mask.Type(settings.Separator);
            if (!selection)
                FUZZ_CHECK(mask.Text() == text);
            break;
        case 4: {
            // Any other character is refused and changes nothing.
            const char other = static_cast<char>(data[i] ^ 0x5A);
            if (IsDigit(other) || other == settings.Separator || selection)
                break;
            FUZZ_CHECK(!mask.Type(other));
            FUZZ_CHECK(mask.Text() == text && mask.Cursor() == cursor && mask.Anchor() == anchor);
            break;
        }
        case 5:
        case 6: {
            if (step == 5)
                mask.DeleteForward();
            else
                mask.DeleteBackward();
            std::string expected = text;
            if (selection) {
                for (int p = first; p < last; ++p)
                    if (!mask.IsSeparatorPosition(p))
                        expected[p] = ' ';
            } else if (step == 5 && cursor < DateMask::Length) {
                expected[cursor] = ' ';
            } else if (step == 6 && cursor > 0) {
                expected[mask.Cursor()] = ' ';
                FUZZ_CHECK(mask.Cursor() < cursor);
            }
            FUZZ_CHECK(mask.Text() == expected);
            break;
        }
        case 7:
            mask.MoveLeft(argument & 1);
            break;
        case 8:
            mask.MoveRight(argument & 1);
            break;
        case 9:
            mask.MoveHome(argument & 1);
            break;
        case 10:
            mask.MoveEnd(argument & 1);
            break;
        case 11:
            mask.SelectAll();
            FUZZ_CHECK(mask.Anchor() == 0 && mask.Cursor() == DateMask::Length);
            break;
        case 12:
            mask.PlaceCursor(argument - 2);
            break;
        case 13:
            mask.Select(argument - 2, (argument * 7) % 15 - 2);
            break;
        case 14: {
            // A text set by the program: the next bytes up to a NUL.
            std::string set;
            while (i + 1 < size && data[i + 1] != 0 && set.size() < 24)
                set += static_cast<char>(data[++i]);
            mask.SetText(set);
            FUZZ_CHECK(mask.Cursor() == 0 && !mask.HasSelection());
            break;
        }
        default:
            break;
        }
        // Moves and selections change no position.
        if (step >= 7 && step <= 13)
            FUZZ_CHECK(mask.Text() == text);
        CheckShape(mask, settings);
    }
    return 0;
}
