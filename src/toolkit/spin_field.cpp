#include "toolkit/spin_field.h"

#include "host/text.h"
#include "toolkit/focus_reason.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

SpinModel::SpinModel(int lowest, int highest) : lowest_(lowest), highest_(std::max(lowest, highest)), value_(lowest) { }

int SpinModel::Show(long long value)
{
    value_ = static_cast<int>(std::clamp<long long>(value, lowest_, highest_));
    return value_;
}

int SpinModel::StartFor(std::string_view text) const
{
    if (std::optional<std::int32_t> typed = ParseIntegerText(text))
        return std::clamp<int>(*typed, lowest_, highest_);
    return value_;
}

int SpinModel::Step(std::string_view text, int steps)
{
    // In 64 bits, so that a large step from near a bound cannot overflow.
    return Show(static_cast<long long>(StartFor(text)) + steps);
}

SpinField::SpinField(int lowest, int highest, char decimalSeparator, QWidget* parent)
    : QAbstractSpinBox(parent),
      model_(lowest, highest),
      decimalSeparator_(QChar::fromLatin1(decimalSeparator))
{
    ShowValue(lowest);
}

QString SpinField::Text() const { return lineEdit()->text(); }

void SpinField::ShowValue(int value)
{
    lineEdit()->setText(QString::number(model_.Show(value)));
    update();
}

void SpinField::stepBy(int steps)
{
    const std::string typed = Text().toStdString();
    lineEdit()->setText(QString::number(model_.Step(typed, steps)));
    if (style()->styleHint(QStyle::SH_SpinBox_SelectOnStep, nullptr, this))
        selectAll();
    update();
}

QAbstractSpinBox::StepEnabled SpinField::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    const std::string typed = Text().toStdString();
    StepEnabled enabled = StepNone;
    if (model_.CanRaise(typed))
        enabled |= StepUpEnabled;
    if (model_.CanLower(typed))
        enabled |= StepDownEnabled;
    return enabled;
}

bool SpinField::MayBeTyped(QChar c) const
{
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == decimalSeparator_;
}

QValidator::State SpinField::validate(QString& input, int& /*pos*/) const
{
    // Every text of the allowed characters stands, a half-typed "-" or a
    // number out of bounds included; only foreign characters (a paste, say)
    // are kept out.
    for (QChar c : input) {
        if (!MayBeTyped(c))
            return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

void SpinField::fixup(QString& /*input*/) const
{
    // A typed text is never corrected.
}

void SpinField::keyPressEvent(QKeyEvent* event)
{
    // Keys held with Ctrl, Alt or Meta are commands (copy, undo, menus), not
    // typing.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!command) {
        const QString typed = event->text();
        const bool foreign
            = std::any_of(typed.begin(), typed.end(), [this](QChar c) { return c.isPrint() && !MayBeTyped(c); });
        if (foreign) {
            event->accept();
            QApplication::beep();
            emit Refused();
            return;
        }
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void SpinField::focusOutEvent(QFocusEvent* event)
{
    // QAbstractSpinBox would interpret the text here and rewrite it from its
    // value. The inner line edit still hears of the focus loss, so that its
    // cursor stops and its selection goes.
    lineEdit()->event(event);
    QWidget::focusOutEvent(event); // NOLINT(bugprone-parent-virtual-call): past QAbstractSpinBox on purpose
    const Qt::FocusReason reason = event->reason();
    if (LeavesControl(reason))
        emit Exited();
}
