#include "toolkit/date_edit.h"

#include "toolkit/focus_reason.h"
#include "toolkit/translated.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>

namespace {

// QLineEdit's own editing commands would change the text behind the mask's
// back.
constexpr QKeySequence::StandardKey BypassingCommands[] = {
    QKeySequence::Paste,
    QKeySequence::Cut,
    QKeySequence::Undo,
    QKeySequence::Redo,
    QKeySequence::DeleteEndOfWord,
    QKeySequence::DeleteStartOfWord,
    QKeySequence::DeleteEndOfLine,
    QKeySequence::DeleteCompleteLine,
};

// The three parts of a date, each in the person's language, in the regional
// order, joined by between.
QString InOrder(DateOrder order, const char* day, const char* month, const char* year, const QString& between)
{
    return JoinInDateOrder(order, QTr(day), QTr(month), QTr(year), between);
}

} // namespace

QString PictureDescription(DateSettings settings)
{
    const QString separator(QLatin1Char(settings.Separator));
    // TRANSLATORS: %1 the order of day, month and year ("day, month, year"),
    // %2 the letters a date is typed in ("dd/mm/yyyy").
    return QTr("A date as %1, typed %2")
        .arg(InOrder(settings.Order, TrMark("day"), TrMark("month"), TrMark("year"), QStringLiteral(", ")),
             // TRANSLATORS: the letters for the day's, the month's and the
             // year's digits in a date's picture.
             InOrder(settings.Order, TrMark("dd"), TrMark("mm"), TrMark("yyyy"), separator));
}

QString DateHint(DateSettings settings)
{
    // TRANSLATORS: the date field's hint, %1 the order ("day/month/year").
    return QTr("Date (%1)")
        .arg(InOrder(settings.Order, TrMark("day"), TrMark("month"), TrMark("year"),
                     QString(QLatin1Char(settings.Separator))));
}

DateEdit::DateEdit(Guard& guard, DateSettings settings, QWidget* parent)
    : QLineEdit(parent),
      guard_(guard),
      mask_(settings),
      entryMask_(settings)
{
    // Pasting, dropping and the context menu's edits would go round the mask.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setDragEnabled(false);
    setAccessibleDescription(PictureDescription(settings));
    ShowMask();
    // Whatever QLineEdit still changes on its own (an input method, a
    // platform's paste gesture) is refused and put back.
    connect(this, &QLineEdit::textEdited, this, [this] {
        guard_.Run([this] {
            Beep();
            ShowMask();
        });
    });
}

void DateEdit::SetFieldText(const std::string& text)
{
    mask_.SetText(text);
    entryMask_ = mask_;
    ShowMask();
}

std::string DateEdit::FieldText() const { return mask_.Text(); }

bool DateEdit::Shows(const std::string& text) const
{
    DateMask fitted = mask_;
    fitted.SetText(text);
    return fitted.Text() == mask_.Text();
}

bool DateEdit::ConfirmLeave()
{
    if (Edited() && !mask_.YearComplete()) {
        // The focus comes back first, so that the box about to open hands it
        // back to this field.
        setFocus();
        mask_.PlaceCursor(*mask_.FirstBlankRequiredPosition());
        ShowMask();
        Beep();
        guard_.Report(Tr("Invalid input value.  Use escape key to abandon changes"));
        return false;
    }
    return true;
}

void DateEdit::TakenOver() { entryMask_ = mask_; }

void DateEdit::ExitRefused() { exitRefused_ = true; }

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    // If the mask's handling fails, the key is still not QLineEdit's.
    bool handled = true;
    guard_.Run([&] { handled = HandleKey(*event); });
    if (handled) {
        event->accept();
        return;
    }
    // Tab, short cuts and keys of no meaning here: QLineEdit passes what it
    // does not use on to the window.
    QLineEdit::keyPressEvent(event);
    guard_.Run([this] { TakeCursorFromWidget(); });
}

bool DateEdit::HandleKey(const QKeyEvent& event)
{
    for (QKeySequence::StandardKey command : BypassingCommands) {
        if (event.matches(command)) {
            Beep();
            return true;
        }
    }
    if (event.matches(QKeySequence::SelectAll)) {
        mask_.SelectAll();
        ShowMask();
        return true;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool extend = modifiers & Qt::ShiftModifier;
    switch (event.key()) {
    case Qt::Key_Left:
        mask_.MoveLeft(extend);
        break;
    case Qt::Key_Right:
        mask_.MoveRight(extend);
        break;
    case Qt::Key_Home:
        mask_.MoveHome(extend);
        break;
    case Qt::Key_End:
        mask_.MoveEnd(extend);
        break;
    case Qt::Key_Delete:
        mask_.DeleteForward();
        break;
    case Qt::Key_Backspace:
        mask_.DeleteBackward();
        break;
    case Qt::Key_Escape: {
        const int cursor = mask_.Cursor();
        mask_ = entryMask_;
        mask_.PlaceCursor(cursor);
        break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ConfirmLeave();
        return true;
    default: {
        const QString typed = event.text();
        if (typed.size() != 1 || !typed.front().isPrint())
            return false;
        const char16_t character = typed.front().unicode();
        if (character > 0xFF || !mask_.Type(static_cast<char>(character)))
            Beep();
        break;
    }
    }
    ShowMask();
    return true;
}

void DateEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    guard_.Run([this, reason = event->reason()] {
        // Entered from the keyboard, the whole date is selected, so that a
        // date typed over it keeps none of the old digits. A click places
        // the cursor, and the focus coming back after a box or a refusal
        // leaves the cursor where it was.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            mask_.SelectAll();
        ShowMask();
    });
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    guard_.Run([this, reason] {
        TakeCursorFromWidget();
        if (!LeavesControl(reason) || !ConfirmLeave())
            return;
        exitRefused_ = false;
        emit Exited();
        if (!exitRefused_)
            entryMask_ = mask_;
    });
}

void DateEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    guard_.Run([this] { TakeCursorFromWidget(); });
}

void DateEdit::mouseMoveEvent(QMouseEvent* event)
{
    QLineEdit::mouseMoveEvent(event);
    guard_.Run([this] { TakeCursorFromWidget(); });
}

void DateEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // Under X11 a middle click pastes the primary selection.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
    guard_.Run([this] { TakeCursorFromWidget(); });
}

void DateEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    guard_.Run([this] { TakeCursorFromWidget(); });
}

void DateEdit::Beep()
{
    QApplication::beep();
    emit Refused();
}

void DateEdit::ShowMask()
{
    const QString shown = QString::fromLatin1(mask_.DisplayText().c_str());
    if (text() != shown)
        setText(shown);
    if (mask_.HasSelection()) {
        setSelection(mask_.Anchor(), mask_.Cursor() - mask_.Anchor());
    } else {
        deselect();
        setCursorPosition(mask_.Cursor());
    }
}

void DateEdit::TakeCursorFromWidget()
{
    const int cursor = cursorPosition();
    if (hasSelectedText()) {
        const int start = selectionStart();
        const int end = start + selectionLength();
        mask_.Select(cursor == start ? end : start, cursor);
    } else {
        mask_.PlaceCursor(cursor);
    }
    ShowMask();
}

bool DateEdit::Edited() const { return mask_.Text() != entryMask_.Text(); }
