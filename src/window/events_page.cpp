// The Events page: the shown event's message and date with the tool buttons,
// and the commands of both menus that work on the event table (browsing,
// adding, the event file commands and Test), the caption and the save prompt.
#include "window/form1.h"

#include "calendar/date_text.h"
#include "events/event_file_lock.h"
#include "exchange/exchange_file.h"
#include "host/failure.h"
#include "host/paths.h"
#include "host/regional.h"
#include "host/text.h"
#include "toolkit/date_edit.h"
#include "toolkit/exit_edit.h"
#include "toolkit/path_text.h"
#include "toolkit/translated.h"
#include "window/pictures.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QStackedWidget>
#include <QToolButton>

namespace {

QString FileNameShown(const std::string& path) { return FromFileSystem(FileNamePart(path)); }

QToolButton* ToolButton(QWidget* page, const QPixmap& picture, const char* hint, QRect geometry)
{
    auto* button = new QToolButton(page);
    button->setIcon(QIcon(picture));
    button->setIconSize(picture.size());
    button->setToolTip(QTr(hint));
    // Assistive technology names a picture button by its hint.
    button->setAccessibleName(QTr(hint));
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(geometry);
    return button;
}

// "N of M" in the caption, after the name.
std::string EventPosition(int current, int count)
{
    // TRANSLATORS: the caption's "Dayspur - 3 of 12": the event shown and
    // how many there are.
    return Filled(Tr("%d of %d"), {std::to_string(current), std::to_string(count)});
}

} // namespace

void TForm1::CreateEventsPage(QWidget* page)
{
    Edit1 = new ExitEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(8, 8, 281, 24);
    Edit1->setToolTip(QTr("Message"));
    Edit1->setAccessibleName(QTr("Message"));

    const DateSettings dates {RegionalDateOrder(), RegionalDateSeparator()};
    DateEdit = new ::DateEdit(guard_, dates, page);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setGeometry(296, 8, 81, 24);
    // The hint names the order, which the field alone does not show.
    DateEdit->setToolTip(DateHint(dates));
    DateEdit->setAccessibleName(QTr("Date"));

    // A tool button is its menu item: the item's binding takes over the
    // pending edit and runs the handler.
    SBPrev = ToolButton(page, PreviousPicture(), TrMark("Previous"), {384, 8, 18, 25});
    SBNext = ToolButton(page, NextPicture(), TrMark("Next"), {408, 8, 18, 25});
    SBAdd = ToolButton(page, AddPicture(), TrMark("Add"), {432, 8, 25, 25});
    SBTest = ToolButton(page, TestPicture(), TrMark("Test"), {464, 8, 25, 25});
    connect(SBPrev, &QToolButton::clicked, Previous1, &QAction::trigger);
    connect(SBNext, &QToolButton::clicked, Next1, &QAction::trigger);
    connect(SBAdd, &QToolButton::clicked, Add1, &QAction::trigger);
    connect(SBTest, &QToolButton::clicked, Test1, &QAction::trigger);

    QWidget::setTabOrder(Edit1, DateEdit);
    AddPendingField(Edit1, &TForm1::Edit1Exit);
    // The date field may refuse to be left, with a blank year position; an
    // edit taken over ends its entry, as a leave would.
    AddPendingField(DateEdit, &TForm1::DateEditExit, &::DateEdit::ConfirmLeave, &::DateEdit::TakenOver);
}

void TForm1::SetCaption(const std::string& text)
{
    setWindowTitle(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string TForm1::EventCaption(bool withFile) const
{
    std::string caption = "Dayspur - " + EventPosition(state_.CurEvent, state_.Events.NumEvents);
    if (withFile && !state_.Settings.EventFileName.empty())
        caption += " - " + FileNameShown(state_.Settings.EventFileName).toStdString();
    return caption;
}

void TForm1::Freshen()
{
    // A table without events shows empty fields that take no input until Add.
    bool shown = state_.Events.NumEvents >= 1 && state_.Events.Holds(state_.CurEvent);
    Edit1->setEnabled(shown);
    DateEdit->setEnabled(shown);
    if (!shown) {
        Edit1->clear();
        DateEdit->SetFieldText("");
        return;
    }
    const TEvent& event = state_.Events[state_.CurEvent];
    Edit1->setText(QString::fromStdString(MessageToUtf8(event.Message())));
    Edit1->setCursorPosition(0);
    DateEdit->SetFieldText(DateFieldText(DateToParts(event.Date())));
}

// No drops the changes and lets the command that asked go on; Yes saves them
// first, through the save dialog when there is no file yet. Cancel (also
// Escape, or the box closed) stops the command, and so does a save that did
// not happen (the dialog cancelled), as a failing write does by its failure,
// so the typing is never lost.
bool TForm1::CheckScrew()
{
    if (!state_.Modified)
        return true;
    switch (prompts_.AskYesNoCancel(Tr("Save changes?"))) {
    case Prompts::Answer::No:
        return true;
    case Prompts::Answer::Cancel:
        return false;
    case Prompts::Answer::Yes:
        break;
    }
    Save1Click();
    return !state_.Modified;
}

void TForm1::New1Click()
{
    if (!CheckScrew())
        return;
    state_.Modified = false;
    NewEvent(state_.Events, 1);
    state_.Events.NumEvents = 1;
    state_.CurEvent = 1;
    state_.Settings.EventFileName.clear();
    Freshen();
    SetCaption("Dayspur - " + EventPosition(1, 1));
    FocusMessage(true);
    RemakeUpcoming();
}

void TForm1::Open1Click()
{
    if (!CheckScrew())
        return;
    if (!ODlg.Execute(prompts_, CurrentFolder()))
        return;
    OpenChosenFile(ODlg.FileName());
}

void TForm1::OpenChosenFile(const std::string& path)
{
    // Another program's file (contacts, a calendar, CSV) read as event
    // records would show its text as events, and a save would write over it:
    // it is imported, never opened.
    if (IsExchangeFile(path))
        throw Failure(Tr("Invalid file format"));
    OpenEventFile(state_.Events, path);
    state_.Settings.EventFileName = path;
    state_.CurEvent = 1;
    state_.Modified = false;
    Freshen();
    SetCaption("Dayspur - " + EventPosition(1, state_.Events.NumEvents) + " - "
               + FileNameShown(state_.Settings.EventFileName).toStdString());
    FocusMessage(false);
    RemakeUpcoming();
}

void TForm1::OpenGivenFile(const std::string& path)
{
    if (!TakeOverPendingEdit())
        return;
    guard_.Run([&] {
        if (!CheckScrew())
            return;
        // A name that the settings file could not keep is refused, as a
        // dialog refuses it.
        CheckKeepableName(path);
        OpenChosenFile(path);
    });
}

void TForm1::BringToFront()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TForm1::Save1Click()
{
    if (state_.Settings.EventFileName.empty()) {
        SaveAs1Click();
        return;
    }
    WriteLockedEventFile();
    state_.Modified = false;
    OfferToRemind();
}

void TForm1::SaveAs1Click()
{
    if (!SDlg.Execute(prompts_, CurrentFolder()))
        return;
    state_.Settings.EventFileName = SDlg.FileName();
    WriteLockedEventFile();
    state_.Modified = false;
    SetCaption("Dayspur - " + FileNameShown(state_.Settings.EventFileName).toStdString());
    OfferToRemind();
    // The Upcoming page's note names the current file, and whether it is listed.
    RemakeUpcoming();
}

// Under the lock that an import into the same file holds, so that a save
// never lands in the middle of one.
void TForm1::WriteLockedEventFile() const
{
    EventFileLock lock(state_.Settings.EventFileName);
    WriteEventFile(state_.Events, state_.Settings.EventFileName);
}

std::string TForm1::CurrentFolder() const { return DirectoryPart(state_.Settings.EventFileName); }

// Saving alone reminds of nothing: only listed files are tested at a start.
// The first file saved while the list is empty is offered for it, once in a
// run; Yes puts it on the list, as Add... would.
void TForm1::OfferToRemind()
{
    if (offeredToRemind_ || !state_.Settings.FilesToTest.empty())
        return;
    offeredToRemind_ = true;
    if (!prompts_.AskYesNo(Tr("Remind me of the events in this file when Dayspur starts?")))
        return;
    state_.Settings.FilesToTest.push_back(state_.Settings.EventFileName);
    ShowFilesToTest();
    RemakeUpcoming();
}

void TForm1::Previous1Click()
{
    if (state_.CurEvent > 1)
        --state_.CurEvent;
    Freshen();
    SetCaption(EventCaption(true));
}

void TForm1::Next1Click()
{
    if (state_.CurEvent < state_.Events.NumEvents)
        ++state_.CurEvent;
    Freshen();
    SetCaption(EventCaption(true));
}

void TForm1::Add1Click()
{
    if (state_.Events.NumEvents >= MaxEvents) {
        prompts_.ShowInfo(Tr("Dayspur does not support more than 400 events in a file.  You can make a new "
                             "file and add it to the list of files to test."));
        return;
    }
    // The slot gets its event before it counts, so a failing allocation
    // leaves the table whole.
    int slot = state_.Events.NumEvents + 1;
    NewEvent(state_.Events, slot);
    state_.Events.NumEvents = static_cast<std::int16_t>(slot);
    state_.CurEvent = static_cast<std::int16_t>(slot);
    Freshen();
    SetCaption(EventCaption(false));
    FocusMessage(true);
    RemakeUpcoming();
}

void TForm1::Delete1Click()
{
    // An empty table shows no event, so there is nothing to ask about.
    if (state_.Events.NumEvents < 1 || !prompts_.AskYesNo(Tr("Delete this event?")))
        return;
    state_.Events.Remove(state_.CurEvent);
    state_.Modified = true;
    // The next event has moved up into the shown slot; when the last one
    // went, the one before it is shown. An emptied table stays at slot 1,
    // as an empty file leaves it.
    if (state_.CurEvent > state_.Events.NumEvents && state_.CurEvent > 1)
        --state_.CurEvent;
    Freshen();
    SetCaption(EventCaption(true));
    FocusMessage(false);
    RemakeUpcoming();
}

// The table changed under the fields: typing goes on in the message field,
// over the whole of a new event's text, so that it replaces "An event
// happens". A field disabled for an empty table, or one on a hidden page, is
// never where the focus rests. The move is the program's, no leave of the
// field that had the focus.
void TForm1::FocusMessage(bool selectAll)
{
    if (Notebook1->currentIndex() == 0 && Edit1->isEnabled()) {
        Edit1->setFocus(Qt::OtherFocusReason);
        if (selectAll)
            Edit1->selectAll();
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    QWidget* first = FirstControl(Notebook1->currentIndex());
    if ((!focus || !focus->isEnabled() || !isAncestorOf(focus)) && first->isEnabled())
        first->setFocus(Qt::OtherFocusReason);
}

void TForm1::Edit1Exit()
{
    if (!state_.Events.Holds(state_.CurEvent) || state_.Events.NumEvents < 1)
        return;
    const std::string typed = Edit1->text().toStdString();
    TEvent& event = state_.Events[state_.CurEvent];
    // The text as shown keeps its bytes as stored, whichever form they
    // have.
    if (typed == MessageToUtf8(event.Message()))
        return;
    std::string text = MessageFromUtf8(typed);
    if (text != event.Message())
        state_.Modified = true;
    event.SetMessage(text);
}

void TForm1::DateEditExit()
{
    if (!state_.Events.Holds(state_.CurEvent) || state_.Events.NumEvents < 1)
        return;
    TEvent& event = state_.Events[state_.CurEvent];
    // A field left as Freshen shows the stored date keeps that date as it
    // is: its time of day, which the field does not show, and a year below
    // 100, which the text would read as 19xx.
    if (DateEdit->Shows(DateFieldText(DateToParts(event.Date()))))
        return;
    TDateTime date = ParseDateText(DateEdit->FieldText());
    if (date != event.Date())
        state_.Modified = true;
    event.SetDate(date);
}

void TForm1::Test1Click()
{
    bool shown = false;
    RunReminders(state_.Events, state_.Settings, [this, &shown](const std::string& text) {
        shown = true;
        prompts_.ShowInfo(text);
    });
    // A press is never met by silence.
    if (!shown)
        prompts_.ShowInfo(Tr("No reminder is due today."));
}
