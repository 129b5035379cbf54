// The rules of the masked date field, apart from any widget: ten positions,
// two groups of two digits and one of four with the regional date separator
// between them, a cursor, and what each key does to them. The four year
// positions must be filled before an edited field may be left; the day and
// month positions may stay blank. DateEdit feeds keys in and shows
// DisplayText(); this class beeps at nothing and knows no focus.
#pragma once

#include "host/regional.h"

#include <array>
#include <optional>
#include <string>

class DateMask {
public:
    static constexpr int Length = 10;

    // Month-day-year and day-month-year put the year last (2 / 2 / 4),
    // year-month-day first (4 / 2 / 2). The field starts empty.
    explicit DateMask(DateSettings settings = {});

    // Fits a text set by the program: the pieces between its separators go
    // into the three groups in order, each right-aligned with blanks in front,
    // a piece with too many digits keeping its last ones. Only the field's own
    // separator divides; other characters in a piece are dropped, so that a
    // text read from the field (" 3/ 7/1995") fits back as it was. The cursor
    // goes to the start.
    void SetText(const std::string& text);
    // All ten positions with the separators, blanks read as spaces.
    std::string Text() const;
    // The same with "_" for each blank, as the field shows it.
    std::string DisplayText() const;

    // A typed character: a digit fills the position at the cursor and moves
    // on over a separator; the separator moves the cursor to the start of the
    // next group, except just after a digit that stepped over it. Either key
    // typed over a selection blanks it first and starts where it began, so a
    // date typed over a selected one keeps none of its digits. Returns false
    // when the character is refused (and changes nothing): anything else, a
    // digit at the end, the separator in the last group.
    bool Type(char typed);
    // Blank the selection, or the position at the cursor (Delete) or the one
    // before it (Backspace). Separators stay.
    void DeleteForward();
    void DeleteBackward();

    // Cursor moves; with extend the selection grows from its anchor. The
    // cursor never rests on a separator.
    void MoveLeft(bool extend = false);
    void MoveRight(bool extend = false);
    void MoveHome(bool extend = false);
    void MoveEnd(bool extend = false);
    void SelectAll();
    // Where a click put the cursor; a place before a separator counts as the
    // one after it.
    void PlaceCursor(int position);
    // A selection made with the mouse, from anchor to cursor.
    void Select(int anchor, int cursor);

    // 0 to Length; Length is after the last position.
    int Cursor() const { return cursor_; }
    int Anchor() const { return anchor_; }
    bool HasSelection() const { return anchor_ != cursor_; }

    bool YearComplete() const { return !FirstBlankRequiredPosition(); }
    // The cursor position of the first blank year position, if any.
    std::optional<int> FirstBlankRequiredPosition() const;

    bool IsSeparatorPosition(int position) const;

private:
    struct Group {
        int First;
        int Size;
    };

    // The group holding a position, or -1 for a separator or the end.
    int GroupAt(int position) const;
    // A position brought into 0..Length and off a separator.
    int Settle(int position) const;
    int After(int position) const;
    int Before(int position) const;
    void BlankSelection();
    void MoveTo(int position, bool extend);

    char separator_;
    std::array<Group, 3> groups_;
    int yearGroup_;
    std::array<char, Length> cells_; // a digit, ' ' for a blank, or the separator
    int cursor_ = 0;
    int anchor_ = 0;
    // The last key was a digit that carried the cursor over a separator. The
    // separator typed next is that one, so "12/25/1990" types as it reads.
    bool passedSeparator_ = false;
};
