// The Reminder Options page: the three switches and the two day counts.
#include "window/form1.h"

#include "host/regional.h"
#include "host/text.h"
#include "toolkit/spin_field.h"
#include "toolkit/translated.h"
#include "window/window_style.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>
#include <optional>

namespace {

// A day count's hint, and its name for assistive technology, which finds the
// text field inside the spin field as well.
void Name(SpinField* field, const char* name)
{
    const QString text = QTr(name);
    field->setToolTip(text);
    field->setAccessibleName(text);
    for (QLineEdit* edit : field->findChildren<QLineEdit*>())
        edit->setAccessibleName(text);
}

} // namespace

void TForm1::CreateOptionsPage(QWidget* page)
{
    auto checkBox = [page](const char* caption, QRect geometry) {
        // The palette's text colour: black on the designed light palette,
        // and readable on a dark desktop theme.
        auto* box = new QCheckBox(QTr(caption), page);
        box->setFont(SansFont(13));
        box->setGeometry(geometry);
        return box;
    };
    BeforeBox = checkBox(TrMark("Advance Reminders"), {8, 3, 145, 17});
    SameDayBox = checkBox(TrMark("Same Day Reminders"), {320, 13, 169, 17});
    AfterBox = checkBox(TrMark("Belated Reminders"), {160, 3, 145, 17});

    char decimal = ReadHostDecimalSeparator();
    BeforeSpin = new SpinField(1, 10, decimal, page);
    BeforeSpin->setGeometry(56, 19, 49, 26);
    Name(BeforeSpin, TrMark("Days before"));
    BeforeSpin->ShowValue(1);
    BeforeSpin->setEnabled(false);
    AfterSpin = new SpinField(1, 10, decimal, page);
    AfterSpin->setGeometry(200, 19, 49, 26);
    Name(AfterSpin, TrMark("Days after"));
    AfterSpin->ShowValue(1);
    AfterSpin->setEnabled(false);

    BeforeBox->setObjectName(QStringLiteral("BeforeBox"));
    SameDayBox->setObjectName(QStringLiteral("SameDayBox"));
    AfterBox->setObjectName(QStringLiteral("AfterBox"));
    BeforeSpin->setObjectName(QStringLiteral("BeforeSpin"));
    AfterSpin->setObjectName(QStringLiteral("AfterSpin"));

    QWidget::setTabOrder(BeforeBox, SameDayBox);
    QWidget::setTabOrder(SameDayBox, AfterBox);
    QWidget::setTabOrder(AfterBox, BeforeSpin);
    QWidget::setTabOrder(BeforeSpin, AfterSpin);

    Bind(BeforeBox, &QCheckBox::toggled, &TForm1::BeforeBoxClick, PendingEdit::LeftAlone);
    Bind(AfterBox, &QCheckBox::toggled, &TForm1::AfterBoxClick, PendingEdit::LeftAlone);
    Bind(SameDayBox, &QCheckBox::toggled, &TForm1::SameDayBoxClick, PendingEdit::LeftAlone);
    AddPendingField(BeforeSpin, &TForm1::BeforeSpinExit);
    AddPendingField(AfterSpin, &TForm1::AfterSpinExit);
}

void TForm1::BeforeBoxClick()
{
    BeforeSpin->setEnabled(BeforeBox->isChecked());
    state_.Settings.BeforeOn = BeforeBox->isChecked();
}

void TForm1::AfterBoxClick()
{
    AfterSpin->setEnabled(AfterBox->isChecked());
    state_.Settings.AfterOn = AfterBox->isChecked();
}

void TForm1::SameDayBoxClick() { state_.Settings.SameDayOn = SameDayBox->isChecked(); }

// A day count is read as integer text; a text that is no number counts as 1,
// and the count is kept within 1 to 10. A number outside 1 to 10 is then
// shown as the count stored; any other text, "+7" or one that is no number,
// stays as typed.
void TForm1::SpinExit(SpinField* field, std::int8_t& days)
{
    std::optional<std::int32_t> typed = ParseIntegerText(field->Text().toStdString());
    std::int32_t value = typed.value_or(1);
    value = std::clamp<std::int32_t>(value, 1, 10);
    days = static_cast<std::int8_t>(value);
    if (typed && *typed != value)
        field->ShowValue(value);
}

void TForm1::BeforeSpinExit() { SpinExit(BeforeSpin, state_.Settings.BeforeDays); }

void TForm1::AfterSpinExit() { SpinExit(AfterSpin, state_.Settings.AfterDays); }

// A count out of range in the settings file stays in the state as read
// until its field is left; meanwhile the field shows the nearer bound.
void TForm1::SetOptionControls()
{
    BeforeBox->setChecked(state_.Settings.BeforeOn);
    AfterBox->setChecked(state_.Settings.AfterOn);
    BeforeSpin->ShowValue(state_.Settings.BeforeDays);
    AfterSpin->ShowValue(state_.Settings.AfterDays);
    BeforeSpin->setEnabled(BeforeBox->isChecked());
    AfterSpin->setEnabled(AfterBox->isChecked());
    SameDayBox->setChecked(state_.Settings.SameDayOn);
}
