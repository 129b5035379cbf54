// The one window of Dayspur.
//
// TForm1 owns the program-wide state (the event table, the settings, the
// files to test, Modified) and three pages chosen by the tab strip at its
// bottom: Events (the shown event's message and date, with the tool buttons),
// Reminder Options (the three switches and two day counts), Files to Test
// (the list of event files tested at every start) and Upcoming (what is
// coming in the next 30 days). The window builds its
// controls in a few named steps; its handlers are short and call the core.
// Every handler runs inside the guard, and every box or dialog goes through
// Prompts, so tests can drive the window without a person.
//
// form1.cpp holds the frame, the menu, the binding of every handler, the page
// change and the life cycle (start-up, close, a desktop shutdown);
// events_page.cpp, options_page.cpp, files_page.cpp and upcoming_page.cpp
// each hold one page's controls and handlers; exchange_menu.cpp holds Import
// and Export.
#pragma once

#include "startup/startup_work.h"
#include "toolkit/file_dialog.h"
#include "toolkit/guard.h"

#include <QMainWindow>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

class DateEdit;
class ExitEdit;
class QAbstractScrollArea;
class QAction;
class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class SpinField;

// What a desktop session's shutdown offers the window while it asks the
// window to commit its data. The shutdown then either goes through, and the
// session manager's quit closes the window, or it is called off (by this
// window's Cancel or by another program), and the window goes on as before.
class SessionEnd {
public:
    virtual ~SessionEnd() = default;
    virtual bool AllowsInteraction() = 0;
    virtual void Cancel() = 0;
};

class EndSignals;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    TForm1(Prompts& prompts, std::string settingsPath, QWidget* parent = nullptr);
    ~TForm1() override;

    // The start-up work, run once before the window is first shown. Its
    // reminders are shown in boxes unless another way is given; given a
    // start with --once, the listed files are tested through it, and a box
    // counts as shown once it was closed.
    void FormCreate(const ShowReminder& show = {}, OnceRun* once = nullptr);
    // From here on the window follows the session's end: a desktop
    // shutdown's request for the data, and SIGTERM and SIGHUP. Once, after
    // the start-up work, for the whole run.
    void FollowSessionEnd();
    // A desktop shutdown asks for the data: the save prompt only. When the
    // person's save did not happen (Cancel, its dialog cancelled, or the
    // write failed), the shutdown is called off and false returned. When
    // the shutdown goes through, the window closes without its close query
    // and writes the settings; any other close is an ordinary one.
    bool SessionEnding(SessionEnd& session);
    // SIGTERM or SIGHUP: nobody may be there to answer, so nothing is
    // asked. The settings are written as a close writes them, the event
    // file never (that takes the person's Yes), and the program ends.
    void SignalEnding();

    // An event file given from outside the window (the command line, the
    // desktop): opened as Open opens the file chosen in its dialog, the
    // pending edit taken over and the save prompt answered first. A
    // failure shows its box.
    void OpenGivenFile(const std::string& path);
    // Shown, restored from an icon, raised and made the active window.
    void BringToFront();

    ProgramState& State() { return state_; }

    // Component fields, named as the window's description names them.
    QMenu* File1 = nullptr;                       // the File menu
    QAction* New1 = nullptr;                      // File > New: a new table of one event
    QAction* Open1 = nullptr;                     // File > Open...: load an event file
    QAction* Save1 = nullptr;                     // File > Save: write the current event file
    QAction* SaveAs1 = nullptr;                   // File > Save As...: write under a new name
    QAction* Import1 = nullptr;                   // File > Import...: events from a vCard, iCalendar or CSV file
    QAction* Export1 = nullptr;                   // File > Export...: the events as iCalendar or CSV
    QAction* N1 = nullptr;                        // the File menu's separator before Exit
    QAction* Exit1 = nullptr;                     // File > Exit: close the window
    QMenu* Event1 = nullptr;                      // the Event menu
    QAction* Add1 = nullptr;                      // Event > Add: a new event after the last
    QAction* Delete1 = nullptr;                   // Event > Delete: takes the shown event out
    QAction* Previous1 = nullptr;                 // Event > Previous: show the event before
    QAction* Next1 = nullptr;                     // Event > Next: show the event after
    QAction* N2 = nullptr;                        // the Event menu's separator before Add
    QAction* Test1 = nullptr;                     // Event > Test: the reminders due today
    QAction* NextPage = nullptr;                  // no menu item: the page after, by the desktop's keys
    QAction* PreviousPage = nullptr;              // no menu item: the page before, by the desktop's keys
    QTabBar* TabSet1 = nullptr;                   // the tab strip at the bottom that turns the pages
    QStackedWidget* Notebook1 = nullptr;          // the three pages, one shown at a time
    ExitEdit* Edit1 = nullptr;                    // Events page: the shown event's message
    QToolButton* SBPrev = nullptr;                // Events page: tool button for Previous
    QToolButton* SBNext = nullptr;                // Events page: tool button for Next
    QToolButton* SBAdd = nullptr;                 // Events page: tool button for Add
    QToolButton* SBTest = nullptr;                // Events page: tool button for Test
    ::DateEdit* DateEdit = nullptr;               // Events page: the shown event's date
    QCheckBox* BeforeBox = nullptr;               // Options page: advance reminders on or off
    QCheckBox* SameDayBox = nullptr;              // Options page: same-day reminders on or off
    QCheckBox* AfterBox = nullptr;                // Options page: belated reminders on or off
    SpinField* BeforeSpin = nullptr;              // Options page: days of advance reminders
    QPushButton* FileAddButton = nullptr;         // Files page: add an event file to the list
    QPlainTextEdit* Memo1 = nullptr;              // Files page: the files to test, one a line
    QAction* RemoveFile1 = nullptr;               // Files page: the list's "Remove from list" (also Delete)
    QAction* AddFolder1 = nullptr;                // Files page: the list's "Add folder of contacts..."
    FileDialog SDlg;                              // the save dialog, for Save As and a first Save
    FileDialog ODlg;                              // the open dialog, shared by Open and Add...
    FileDialog IDlg {ImportEventsRequest()};      // the dialog of Import...
    FileDialog EDlg {ExportEventsRequest()};      // the dialog of Export...
    FileDialog FDlg {AddContactsFolderRequest()}; // the folder dialog of Add folder of contacts...
    SpinField* AfterSpin = nullptr;               // Options page: days of belated reminders
    QListWidget* UpcomingList1 = nullptr;         // Upcoming page: what is coming, one anniversary a line

    // Handlers. The commands are also reached through the short-cut keys and
    // the tool buttons, and each first takes over a pending edit.
    // In form1.cpp: the life cycle and the page change.
    void Exit1Click();              // Exit: closes the window as its close button does
    void TabSet1Change(int newTab); // the tab strip turns to another page
    void NextPageClick();           // the tab strip turns to the page after, the first after the last
    void PreviousPageClick();       // the tab strip turns to the page before, the last before the first
    bool FormCloseQuery();          // a close is asked for: the save prompt; false keeps the window
    void FormClose();               // the window closes: settings written, records released
    // In events_page.cpp.
    bool CheckScrew(); // the save prompt, before the table is dropped; false: stop
    void New1Click();
    void Open1Click();
    void OpenChosenFile(const std::string& path); // Open's load of the file chosen
    void Save1Click();
    void SaveAs1Click();
    // In exchange_menu.cpp.
    void Import1Click();            // appends the events of another program's file
    void Export1Click();            // writes the table for another program
    bool HoldsOnlyNewEvent() const; // the table is New's, its one event untouched
    void Previous1Click();
    void Next1Click();
    void Add1Click();
    void Delete1Click(); // asks, then takes the shown event out of the table
    void Test1Click();
    void Freshen();      // shows the current event in the two fields
    void Edit1Exit();    // the message field is left: its text is stored
    void DateEditExit(); // the date field is left: its date is stored
    // In options_page.cpp.
    void BeforeBoxClick();
    void SameDayBoxClick();
    void AfterBoxClick();
    void BeforeSpinExit(); // "Days before" is left: its count is stored
    void AfterSpinExit();  // "Days after" is left: its count is stored
    // In files_page.cpp.
    void FileAddButtonClick(); // Add...: a chosen file joins the list once
    void RemoveFile1Click();   // the line under the text cursor leaves the list
    void AddFolder1Click();    // a chosen folder of contacts joins the list once
    // In upcoming_page.cpp.
    void ShowUpcoming();                             // the page is shown: the list is made anew
    void AddUpcomingNote();                          // the note that the current file is not reminded
    void RemakeUpcoming();                           // the table changed: the page, when shown, is made anew
    void UpcomingList1Choose(QListWidgetItem* item); // Enter or a double click: that event on the Events page

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // How a bound handler stands to an edit still pending in the field that
    // has the focus.
    enum class PendingEdit {
        // The handler leaves it alone: a check box, or the page change, which
        // decides for itself.
        LeftAlone,
        // The field gives up its edit first, and when it refuses the handler
        // does not run: the commands, whichever way they come, and buttons.
        TakenOver,
        // The handler is the field's own exit: when it fails, the focus goes
        // back to the field.
        ItsExit,
    };
    // A field whose edit a command takes over: the check it makes before it
    // may be left (none for most fields), its exit handler, and what it is
    // told when the exit handler took the edit over (nothing for most).
    struct PendingField {
        QWidget* Field;
        std::function<bool()> MayLeave;
        void (TForm1::*Exit)();
        std::function<void()> TakenOver;
    };

    // A list that fills its page, named for the tests and for assistive
    // technology, with a scroll bar for up and down only.
    static void SetUpPageList(QAbstractScrollArea* list, const QString& name, const QString& accessibleName);
    void CreateMenu();
    void CreateFileMenu();
    void CreateEventMenu();
    void AddWindowShortcuts(std::initializer_list<QAction*> actions);
    void BindMenuCommands();
    void CreatePageKeys();
    void CreateEventsPage(QWidget* page);
    void CreateOptionsPage(QWidget* page);
    void CreateFilesPage(QWidget* page);
    void CreateUpcomingPage(QWidget* page);
    // The one way a signal reaches a handler: inside the guard, after the
    // pending edit as the handler needs it. The handler takes the signal's
    // arguments or none.
    template <typename Sender, typename Signal, typename... Args>
    void Bind(Sender* sender, Signal signal, void (TForm1::*handler)(Args...), PendingEdit pending);
    // Enters a field in the table of pending edits and binds its exit.
    template <typename Field>
    void AddPendingField(Field* field, void (TForm1::*exit)(), bool (Field::*mayLeave)() = nullptr,
                         void (Field::*takenOver)() = nullptr);
    // Unattended, an edit that the field could refuse (the date field's) is
    // left as it is, and no failure is shown.
    bool TakeOverPendingEdit(bool unattended = false);
    // The close work where no box may wait for a person: a failure goes to
    // standard error.
    void CloseUnattended();
    void SetOptionControls();
    void ShowFilesToTest();
    void ShowFilesMenu(const QPoint& position);
    void AddFileToTest(const std::string& chosen, const char* alreadyThere);
    void SetCaption(const std::string& text);
    void SpinExit(SpinField* field, std::int8_t& days);
    std::string EventCaption(bool withFile) const;
    void FocusMessage(bool selectAll);
    void OfferToRemind();
    // The current event file's folder, where the file dialogs start; empty
    // when there is no current file.
    std::string CurrentFolder() const;
    void WriteLockedEventFile() const;
    QWidget* FirstControl(int page) const;

    Prompts& prompts_;
    Guard guard_;
    std::string settingsPath_;
    ProgramState state_;
    std::vector<PendingField> pendingFields_;
    bool centred_ = false;
    // The save prompt was answered for a shutdown whose quit may follow.
    bool sessionEnding_ = false;
    // The window is being closed by the quit of a shutdown that goes through.
    bool closingForSessionEnd_ = false;
    EndSignals* endSignals_ = nullptr;
    // The first file saved was offered for the list of files to test.
    bool offeredToRemind_ = false;
};

template <typename Sender, typename Signal, typename... Args>
void TForm1::Bind(Sender* sender, Signal signal, void (TForm1::*handler)(Args...), PendingEdit pending)
{
    connect(sender, signal, this, [this, sender, handler, pending](Args... args) {
        if (pending == PendingEdit::TakenOver && !TakeOverPendingEdit())
            return;
        bool ran = guard_.Run([&] { (this->*handler)(args...); });
        if constexpr (std::is_base_of_v<QWidget, Sender>) {
            if (!ran && pending == PendingEdit::ItsExit) {
                sender->setFocus();
                // A field that keeps an entry of its own hears that this
                // leave was refused.
                if constexpr (requires { sender->ExitRefused(); })
                    sender->ExitRefused();
            }
        } else
            (void)sender; // an action has no focus to take back
    });
}

template <typename Field>
void TForm1::AddPendingField(Field* field, void (TForm1::*exit)(), bool (Field::*mayLeave)(),
                             void (Field::*takenOver)())
{
    std::function<bool()> check;
    if (mayLeave)
        check = [field, mayLeave] { return (field->*mayLeave)(); };
    std::function<void()> told;
    if (takenOver)
        told = [field, takenOver] { (field->*takenOver)(); };
    pendingFields_.push_back({field, std::move(check), exit, std::move(told)});
    Bind(field, &Field::Exited, pendingFields_.back().Exit, PendingEdit::ItsExit);
}
