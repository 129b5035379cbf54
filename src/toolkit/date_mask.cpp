/*
 * Holds a date as ten fixed cells, so typing and deleting overwrite cells in place and nothing
 * shifts. SetText fills the cells from a string, Type and the delete methods change them at the
 * cursor or across the selection, and Text and DisplayText read them back. Key handlers move the
 * cursor through MoveTo, which settles it off the separators and clears passedSeparator_. Type
 * must therefore set that flag after its move, not before.
 */
#include "toolkit/date_mask.h"

#include <algorithm>

namespace {

constexpr char BlankCell = ' ';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

DateMask::DateMask(DateSettings settings) : separator_(settings.Separator)
{
    // First leaves one cell free after each group for the separator: 4/2/2 has separators at 4 and
    // 7, 2/2/4 at 2 and 5.
    if (settings.Order == DateOrder::YearMonthDay) {
        groups_ = {Group {0, 4}, Group {5, 2}, Group {8, 2}};
        yearGroup_ = 0;
    } else {
        groups_ = {Group {0, 2}, Group {3, 2}, Group {6, 4}};
        yearGroup_ = 2;
    }
    // Gives cells_ its first contents, so groups_ must be set by now.
    SetText({});
}

void DateMask::SetText(const std::string& text)
{
    // The groups overwrite their own cells below, which leaves the separator only in the two gaps.
    cells_.fill(separator_);
    std::size_t pieceStart = 0;
    for (const Group& group : groups_) {
        std::string digits;
        // Once the text has run out, the remaining groups become blank: "12" fills the first group
        // only.
        if (pieceStart <= text.size()) {
            std::size_t pieceEnd = text.find(separator_, pieceStart);
            if (pieceEnd == std::string::npos)
                pieceEnd = text.size();
            for (std::size_t i = pieceStart; i < pieceEnd; ++i)
                if (IsDigit(text[i]))
                    digits += text[i];
            pieceStart = pieceEnd + 1;
        }
        const auto size = static_cast<std::size_t>(group.Size);
        // Cut from the front, then padded in front: "01995" becomes "1995" in a group of four, and
        // "7" becomes " 7" in a group of two.
        if (digits.size() > size)
            digits.erase(0, digits.size() - size);
        digits.insert(0, size - digits.size(), BlankCell);
        std::copy(digits.begin(), digits.end(), cells_.begin() + group.First);
    }
    cursor_ = anchor_ = 0;
    passedSeparator_ = false;
}

std::string DateMask::Text() const { return std::string(cells_.begin(), cells_.end()); }

std::string DateMask::DisplayText() const
{
    std::string shown = Text();
    for (int position = 0; position < Length; ++position)
        if (!IsSeparatorPosition(position) && shown[position] == BlankCell)
            shown[position] = '_';
    return shown;
}

bool DateMask::Type(char typed)
{
    // Read before it is cleared, since the flag counts only for the very next key.
    const bool passedSeparator = passedSeparator_;
    passedSeparator_ = false;
    if (IsDigit(typed)) {
        BlankSelection();
        // A selection starts below Length, so a digit refused here has blanked nothing.
        if (cursor_ >= Length)
            return false;
        cells_[cursor_] = typed;
        // Worked out before MoveTo changes cursor_. In 2/2/4 a digit at 1 takes the cursor to 3
        // and sets the flag, so a separator typed next stays at 3 instead of jumping to 6.
        const bool stepsOver = IsSeparatorPosition(cursor_ + 1);
        MoveTo(After(cursor_), false);
        passedSeparator_ = stepsOver;
        return true;
    }
    if (typed != separator_)
        return false;
    if (passedSeparator) {
        MoveTo(cursor_, false);
        return true;
    }
    // Over a selection the separator, like a digit, blanks the selection
    // first and goes on from where it began.
    const int start = Settle(std::min(anchor_, cursor_));
    // Checked before blanking, so a refused separator leaves the selected digits alone. The end
    // belongs to no group and is refused too.
    const int group = GroupAt(start);
    if (group < 0 || group + 1 >= static_cast<int>(groups_.size()))
        return false;
    BlankSelection();
    MoveTo(groups_[group + 1].First, false);
    return true;
}

void DateMask::DeleteForward()
{
    passedSeparator_ = false;
    if (HasSelection()) {
        BlankSelection();
    } else if (cursor_ < Length) {
        cells_[cursor_] = BlankCell;
    }
}

void DateMask::DeleteBackward()
{
    passedSeparator_ = false;
    if (HasSelection()) {
        BlankSelection();
    } else if (cursor_ > 0) {
        // The move finds the cell to blank: from 3 in 2/2/4 it passes the separator and lands on
        // 1.
        MoveTo(Before(cursor_), false);
        cells_[cursor_] = BlankCell;
    }
}

void DateMask::MoveLeft(bool extend)
{
    // Without extend, a selection only collapses to its left end; the cursor takes no further
    // step.
    if (HasSelection() && !extend)
        MoveTo(std::min(anchor_, cursor_), false);
    else
        MoveTo(Before(cursor_), extend);
}

void DateMask::MoveRight(bool extend)
{
    if (HasSelection() && !extend)
        MoveTo(std::max(anchor_, cursor_), false);
    else
        MoveTo(After(cursor_), extend);
}

void DateMask::MoveHome(bool extend) { MoveTo(0, extend); }

void DateMask::MoveEnd(bool extend) { MoveTo(Length, extend); }

void DateMask::SelectAll()
{
    // The first move sets the anchor to 0, and the second extends from it.
    MoveTo(0, false);
    MoveTo(Length, true);
}

void DateMask::PlaceCursor(int position) { MoveTo(position, false); }

void DateMask::Select(int anchor, int cursor)
{
    passedSeparator_ = false;
    // The anchor is only clamped and may rest on a separator, so code that starts from it has to
    // settle it.
    anchor_ = std::clamp(anchor, 0, Length);
    cursor_ = Settle(cursor);
}

std::optional<int> DateMask::FirstBlankRequiredPosition() const
{
    const Group& year = groups_[yearGroup_];
    for (int position = year.First; position < year.First + year.Size; ++position)
        if (cells_[position] == BlankCell)
            return position;
    return std::nullopt;
}

bool DateMask::IsSeparatorPosition(int position) const
{
    return position == groups_[0].Size || position == groups_[0].Size + 1 + groups_[1].Size;
}

int DateMask::GroupAt(int position) const
{
    for (int group = 0; group < static_cast<int>(groups_.size()); ++group)
        if (position >= groups_[group].First && position < groups_[group].First + groups_[group].Size)
            return group;
    return -1;
}

int DateMask::Settle(int position) const
{
    position = std::clamp(position, 0, Length);
    // One step is enough and stays within Length, because no separator is last or next to another.
    return IsSeparatorPosition(position) ? position + 1 : position;
}

int DateMask::After(int position) const { return Settle(position + 1); }

int DateMask::Before(int position) const
{
    if (position <= 0)
        return 0;
    // Settle would push the cursor forward again, from 2 to 3, and it could never pass a separator
    // leftwards.
    --position;
    return IsSeparatorPosition(position) ? position - 1 : position;
}

void DateMask::BlankSelection()
{
    if (!HasSelection())
        return;
    const int first = std::min(anchor_, cursor_);
    const int last = std::max(anchor_, cursor_);
    for (int position = first; position < last; ++position)
        if (!IsSeparatorPosition(position))
            cells_[position] = BlankCell;
    MoveTo(first, false);
}

void DateMask::MoveTo(int position, bool extend)
{
    passedSeparator_ = false;
    cursor_ = Settle(position);
    if (!extend)
        anchor_ = cursor_;
}
