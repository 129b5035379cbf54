/*
 * Emits Exited after QLineEdit's own focus-out handling, when LeavesControl accepts the reason.
 */
#include "toolkit/exit_edit.h"

#include "toolkit/focus_reason.h"

#include <QFocusEvent>

void ExitEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (LeavesControl(event->reason()))
        emit Exited();
}
