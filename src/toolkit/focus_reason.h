// When a field's focus-out counts as leaving it.
#pragma once

#include <Qt>

// Whether a focus change moves the focus to another control, rather than to
// a box or a menu that opens and hands it back.
inline bool LeavesControl(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}
