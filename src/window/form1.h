// The one window of Dayspur.
//
// TForm1 owns the program-wide state (the event table, the settings, the
// files to test, Modified) and three pages chosen by the tab strip at its
// bottom: Events (the shown event's message and date, with the tool buttons),
// Reminder Options (the three switches and two day counts) and Files to Test
// (the list of event files tested at every start). The window builds its
// controls in a few named steps; its handlers are short and call the core.
// Every handler runs inside the guard, and every box or dialog goes through
// Prompts, so tests can drive the window without a person.
#pragma once

#include "startup/startup_work.h"
#include "toolkit/file_dialog.h"
#include "toolkit/guard.h"

#include <QMainWindow>

class DateEdit;
class ExitEdit;
class QAction;
class QCheckBox;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class SpinField;

// What a desktop session's shutdown offers the window.
class SessionEnd {
public:
    virtual ~SessionEnd() = default;
    virtual bool AllowsInteraction() = 0;
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    TForm1(Prompts& prompts, std::string settingsPath, QWidget* parent = nullptr);
    ~TForm1() override;

    // The start-up work, run once before the window is first shown.
    void FormCreate();
    // A desktop shutdown: the save prompt only; the settings are not written.
    void SessionEnding(SessionEnd& session);

    ProgramState& State() { return state_; }
    const ProgramState& State() const { return state_; }

    // Component fields, named as the window's description names them.
    QMenu* File1 = nullptr;
    QAction* New1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* SaveAs1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Event1 = nullptr;
    QAction* Add1 = nullptr;
    QAction* Previous1 = nullptr;
    QAction* Next1 = nullptr;
    QAction* N2 = nullptr;
    QAction* Test1 = nullptr;
    QTabBar* TabSet1 = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    ExitEdit* Edit1 = nullptr;
    QToolButton* SBPrev = nullptr;
    QToolButton* SBNext = nullptr;
    QToolButton* SBAdd = nullptr;
    QToolButton* SBTest = nullptr;
    ::DateEdit* DateEdit = nullptr;
    QCheckBox* BeforeBox = nullptr;
    QCheckBox* SameDayBox = nullptr;
    QCheckBox* AfterBox = nullptr;
    SpinField* BeforeSpin = nullptr;
    QPushButton* FileAddButton = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    FileDialog SDlg;
    FileDialog ODlg;
    SpinField* AfterSpin = nullptr;

    // Handlers; the commands are also reached through the menu, the short-cut
    // keys and the tool buttons, which first take over a pending edit.
    void Exit1Click();
    void CheckScrew();
    void New1Click();
    void Open1Click();
    void Save1Click();
    void SaveAs1Click();
    void Previous1Click();
    void Next1Click();
    void Add1Click();
    void Test1Click();
    void Freshen();
    void Edit1Exit();
    void DateEditExit();
    void TabSet1Change(int newTab);
    void FileAddButtonClick();
    void BeforeBoxClick();
    void BeforeSpinExit();
    void AfterBoxClick();
    void SameDayBoxClick();
    void AfterSpinExit();
    void FormCloseQuery();
    void FormClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateMenu();
    void CreateEventsPage(QWidget* page);
    void CreateOptionsPage(QWidget* page);
    void CreateFilesPage(QWidget* page);
    void BindCommand(QAction* action, void (TForm1::*handler)());
    // A field's exit handler runs when the focus leaves it; when it fails,
    // the focus goes back to the field.
    template <typename Field>
    void BindExit(Field* field, void (TForm1::*handler)());
    bool TakeOverPendingEdit();
    void SetOptionControls();
    void ShowFilesToTest();
    void SetCaption(const std::string& text);
    void SpinExit(SpinField* field, std::int8_t& days);
    std::string EventCaption(bool withFile) const;
    QWidget* FirstControl(int page) const;

    Prompts& prompts_;
    Guard guard_;
    std::string settingsPath_;
    ProgramState state_;
    bool centred_ = false;
    bool sessionEnded_ = false;
};
