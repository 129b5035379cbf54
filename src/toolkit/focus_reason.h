// When a field's focus-out counts as leaving it.
#pragma once

#include <Qt>

// Whether the person moved the focus to another control: by Tab, Shift+Tab,
// a click or a short cut. A box or a menu that opens and hands the focus back
// is no leave, and nor is a move the program makes on its own (a page coming
// back, a field taking the focus back after a refusal): the program's moves
// carry no reason of their own, so no exit handler runs for a field the
// person never left.
inline bool LeavesControl(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && reason != Qt::OtherFocusReason;
}
