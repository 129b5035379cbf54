// The Reminder Options and Files to Test pages, and the change of page.
#include "window/form1.h"

#include "host/text.h"
#include "toolkit/spin_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>

void TForm1::TabSet1Change(int newTab)
{
    QWidget* focus = QApplication::focusWidget();
    int shownPage = Notebook1->currentIndex();
    QWidget* hidden = Notebook1->widget(shownPage);
    bool focusOnHiddenPage = focus && hidden->isAncestorOf(focus);
    // The field being hidden gives up its edit first; when it refuses, the
    // page stays and the focus stays in the field.
    if (focusOnHiddenPage && !TakeOverPendingEdit()) {
        QSignalBlocker blocker(TabSet1);
        TabSet1->setCurrentIndex(shownPage);
        return;
    }
    Notebook1->setCurrentIndex(newTab);
    if (focusOnHiddenPage)
        FirstControl(newTab)->setFocus(Qt::TabFocusReason);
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

void TForm1::SameDayBoxClick()
{
    state_.Settings.SameDayOn = SameDayBox->isChecked();
}

// A day count is read as integer text; a text that is no number counts as 1,
// and the count is kept within 1 to 10. The field then shows the stored
// count, but a text that is no number stays as typed.
void TForm1::SpinExit(SpinField* field, std::int8_t& days)
{
    std::optional<std::int32_t> typed = ParseIntegerText(field->Text().toStdString());
    std::int32_t value = typed.value_or(1);
    value = std::clamp<std::int32_t>(value, 1, 10);
    days = static_cast<std::int8_t>(value);
    if (typed)
        field->ShowValue(value);
}

void TForm1::BeforeSpinExit()
{
    SpinExit(BeforeSpin, state_.Settings.BeforeDays);
}

void TForm1::AfterSpinExit()
{
    SpinExit(AfterSpin, state_.Settings.AfterDays);
}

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

void TForm1::ShowFilesToTest()
{
    QStringList lines;
    for (const std::string& name : state_.Settings.FilesToTest)
        lines << QFile::decodeName(QByteArray::fromStdString(name));
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

void TForm1::FileAddButtonClick()
{
    if (!ODlg.Execute(prompts_))
        return;
    const std::string& chosen = ODlg.FileName();
    for (const std::string& listed : state_.Settings.FilesToTest) {
        if (listed == chosen) {
            prompts_.ShowInfo("That file is already on the list.");
            return;
        }
    }
    state_.Settings.FilesToTest.push_back(chosen);
    ShowFilesToTest();
}
