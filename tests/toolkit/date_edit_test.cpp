/*
 * Drives a masked date field with real key, mouse, focus and input method events in a shown
 * window, and checks its text, cursor and signals. The fixture's prompts collect the error
 * messages, while two signal spies count exits and refusals. Most tests call Enter, which sets a
 * text and then moves the focus in; that text is what Escape later brings back. A changed date
 * with a blank in its year holds the focus and puts the cursor on the blank, and only a leave by
 * the person counts as an exit.
 */
#include "toolkit/date_edit.h"

#include "support/scripted_prompts.h"
#include "toolkit/guard.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Compared as a whole with what the prompts recorded, so both spaces after the full stop matter.
const std::string InvalidInput = "Invalid input value.  Use escape key to abandon changes";

// A small window with the date field and a second field to move the focus to.
class DateEditTest : public ::testing::Test {
protected:
    void SetUp() override { Open({DateOrder::MonthDayYear, '/'}); }

    // Tests call this again for another date order. The old window goes first and takes its
    // children along, so field and other from before the call are no longer valid, and anything
    // added to the old window is gone. The ASSERT only returns from this function, not from the
    // test that called it.
    void Open(DateSettings settings)
    {
        window.reset();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        field = new DateEdit(guard, settings, window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(field);
        layout->addWidget(other);
        // The spies belong to one field, so each new field needs new ones, and their counts start
        // again at zero.
        exited = std::make_unique<QSignalSpy>(field, &DateEdit::Exited);
        refused = std::make_unique<QSignalSpy>(field, &DateEdit::Refused);
        window->show();
        // A widget gets the keyboard focus only in an active window, and the window system
        // activates it some time after show().
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Sets the text as the program would, then gives the field the focus.
    void Enter(const std::string& text)
    {
        // The text must be in place before the focus arrives, because the entry's starting text is
        // taken then. setFocus() without a reason does not select the text, so typing starts at
        // position 0.
        field->SetFieldText(text);
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
    }

    // The text as displayed, with '_' for blank positions; FieldText() gives the same text with
    // spaces.
    std::string Shown() const { return field->text().toStdString(); }

    // The order of these members matters: guard is built from prompts, and as members go in
    // reverse order, the window with its field goes before both.
    ScriptedPrompts prompts;
    Guard guard {prompts};
    std::unique_ptr<QWidget> window;
    DateEdit* field = nullptr;
    QLineEdit* other = nullptr;
    std::unique_ptr<QSignalSpy> exited;
    std::unique_ptr<QSignalSpy> refused;
};

TEST_F(DateEditTest, StartsEmpty)
{
    EXPECT_EQ(Shown(), "__/__/____");
    EXPECT_EQ(field->FieldText(), "  /  /    ");
}

TEST_F(DateEditTest, ProgramTextIsFittedToTheMask)
{
    field->SetFieldText("3/7/1995");
    EXPECT_EQ(Shown(), "_3/_7/1995");
    EXPECT_EQ(field->FieldText(), " 3/ 7/1995");
}

TEST_F(DateEditTest, DigitsOverwriteFromTheStart)
{
    // The positions are 0 to 9 with separators at 2 and 5. The 7 fills position 1 and the cursor
    // steps over the separator to 3; 0 and the keypad's 4 then fill the day, and the cursor lands
    // on 6.
    Enter("12/25/1990");
    QTest::keyClick(field, Qt::Key_0);
    EXPECT_EQ(Shown(), "02/25/1990");
    EXPECT_EQ(field->cursorPosition(), 1);
    QTest::keyClicks(field, "70");
    QTest::keyClick(field, Qt::Key_4, Qt::KeypadModifier);
    EXPECT_EQ(Shown(), "07/04/1990");
    EXPECT_EQ(field->FieldText(), "07/04/1990");
    EXPECT_EQ(field->cursorPosition(), 6);
    EXPECT_EQ(refused->count(), 0);
}

TEST_F(DateEditTest, SeparatorKeyJumpsToTheNextGroup)
{
    // From 0 the key goes to 3 without touching the blank month. The 7 stays where it was typed,
    // at the left of its group, and is not moved to the right.
    Enter("");
    QTest::keyClick(field, Qt::Key_Slash);
    EXPECT_EQ(field->cursorPosition(), 3);
    QTest::keyClicks(field, "7/1995");
    EXPECT_EQ(Shown(), "__/7_/1995");
    EXPECT_EQ(field->cursorPosition(), 10);
    EXPECT_EQ(refused->count(), 0);
}

TEST_F(DateEditTest, ForeignCharactersAreRefusedWithABeep)
{
    Enter("12/25/1990");
    QTest::keyClick(field, Qt::Key_A);
    QTest::keyClick(field, Qt::Key_Space);
    QTest::keyClick(field, Qt::Key_Period);
    EXPECT_EQ(refused->count(), 3);
    // At the end, position 10, there is nothing left to overwrite, so even a digit is refused.
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_5);
    EXPECT_EQ(refused->count(), 4);
    EXPECT_EQ(Shown(), "12/25/1990");
}

TEST_F(DateEditTest, DeleteAndBackspaceBlankPositions)
{
    Enter("12/25/1990");
    QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClick(field, Qt::Key_Right);
    EXPECT_EQ(field->cursorPosition(), 3);
    // The cursor stands just after a separator. Backspace steps over it and blanks position 1, and
    // the rest of the text does not move up.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(Shown(), "1_/25/1990");
    EXPECT_EQ(field->cursorPosition(), 1);
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(Shown(), "__/25/1990");
    EXPECT_EQ(field->cursorPosition(), 0);
    QTest::keyClick(field, Qt::Key_End);
    // Selects positions 9 and 8. Delete blanks both and leaves the cursor at the start of the
    // selection.
    QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(Shown(), "__/25/19__");
    EXPECT_EQ(field->FieldText(), "  /25/19  ");
    EXPECT_EQ(field->cursorPosition(), 8);
    EXPECT_EQ(refused->count(), 0);
}

TEST_F(DateEditTest, EscapeRestoresTheTextFromWhenTheFocusCameIn)
{
    Enter("12/25/1990");
    // Both the typed digits and the blanked one must come back, so Escape undoes the whole entry
    // and not just the last key.
    QTest::keyClicks(field, "0704");
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(Shown(), "12/25/1990");
    // Restored, the field counts as unchanged and may be left.
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(exited->count(), 1);
    EXPECT_TRUE(prompts.Failures().empty());
}

TEST_F(DateEditTest, LeavingWithABlankYearAfterAChangeIsRefused)
{
    struct Case {
        const char* name;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"Tab", [this] { QTest::keyClick(field, Qt::Key_Tab); }},
        {"Shift+Tab", [this] { QTest::keyClick(field, Qt::Key_Backtab); }},
        {"a click on the other field", [this] { QTest::mouseClick(other, Qt::LeftButton); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Prompts and spies last for the whole test, and each pass ends with a real exit, so they
        // are emptied to let every case count from zero.
        prompts.Clear();
        exited->clear();
        refused->clear();
        Enter("12/25/1990");
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Backspace);
        // Backspace has already left the cursor at 8. Moving it to the start proves that the
        // refusal itself puts it on the first blank year position.
        QTest::keyClick(field, Qt::Key_Home);
        c.leave();
        EXPECT_EQ(prompts.Failures(), std::vector<std::string> {InvalidInput});
        EXPECT_TRUE(field->hasFocus());
        EXPECT_FALSE(other->hasFocus());
        EXPECT_EQ(field->cursorPosition(), 8);
        EXPECT_EQ(exited->count(), 0);
        EXPECT_EQ(refused->count(), 1);
        EXPECT_EQ(Shown(), "12/25/19__");
        // The refused leave was no new entry: Escape abandons the change, and
        // then the focus may go.
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_EQ(Shown(), "12/25/1990");
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_TRUE(other->hasFocus());
        EXPECT_EQ(exited->count(), 1);
        // Still the one message from the refused leave; going after Escape added none.
        EXPECT_EQ(prompts.Failures().size(), 1u);
    }
}

TEST_F(DateEditTest, UnchangedFieldMayBeLeftWithABlankYear)
{
    struct Case {
        const char* name;
        const char* text;
        const char* keys; // typed and then undone by hand
    };
    // The third case goes one step right, to position 1 of "_3/_7/...", and types 3 over the 3.
    // Whether a field is changed is judged by its text, not by whether a key was pressed.
    const Case cases[] = {
        {"a three-digit year", "3/7/150", ""},
        {"an empty field", "", ""},
        {"a digit typed over itself", "3/7/150", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exited->clear();
        Enter(c.text);
        QTest::keyClick(field, Qt::Key_Right);
        QTest::keyClicks(field, c.keys);
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_TRUE(other->hasFocus());
        EXPECT_EQ(exited->count(), 1);
        EXPECT_TRUE(prompts.Failures().empty());
    }
}

TEST_F(DateEditTest, LeavingWithACompleteYearExitsWithTheNewText)
{
    std::string textOnExit;
    // Reads the field while the signal is being handled, because a handler must already find the
    // new text there.
    QObject::connect(field, &DateEdit::Exited, [&] { textOnExit = field->FieldText(); });
    Enter("3/7/150");
    // Two separators take the cursor from 0 to 3 and on to 6, where the year begins.
    QTest::keyClick(field, Qt::Key_Slash);
    QTest::keyClick(field, Qt::Key_Slash);
    QTest::keyClicks(field, "1950");
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(exited->count(), 1);
    EXPECT_EQ(textOnExit, " 3/ 7/1950");
    EXPECT_TRUE(prompts.Failures().empty());
}

TEST_F(DateEditTest, EnterChecksWithoutLeaving)
{
    Enter("12/25/1990");
    QTest::keyClick(field, Qt::Key_End);
    // From 10 back to 8, so the year becomes "19_0". A blank inside the year must be refused just
    // like one at its end.
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(prompts.Failures(), std::vector<std::string> {InvalidInput});
    EXPECT_EQ(field->cursorPosition(), 8);
    EXPECT_TRUE(field->hasFocus());

    // The refusal left the cursor on the blank, so one digit completes the year to 1980 and the
    // second Enter passes without a message.
    QTest::keyClick(field, Qt::Key_8);
    QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(prompts.Failures().size(), 1u);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(exited->count(), 0);
    // Enter ended no entry: Escape still returns to the text from before.
    EXPECT_EQ(Shown(), "12/25/1980");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(Shown(), "12/25/1990");
}

// Only the person leaves a field. The program moving the focus away and back
// runs no check and no exit, and the entry goes on.
TEST_F(DateEditTest, ProgramFocusMovesAreNoLeave)
{
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        const char* shown;
    };
    const Case cases[] = {
        {"an edit with a blank year", {Qt::Key_End, Qt::Key_Backspace}, "12/25/199_"},
        {"a whole new date", {Qt::Key_Home, Qt::Key_0}, "02/25/1990"},
        {"no edit", {}, "12/25/1990"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exited->clear();
        Enter("12/25/1990");
        for (Qt::Key key : c.keys)
            QTest::keyClick(field, key);
        // setFocus() without an argument carries Qt::OtherFocusReason, unlike Tab or a click. Even
        // the case with a blank year may go this way.
        other->setFocus();
        EXPECT_TRUE(other->hasFocus());
        field->setFocus();
        EXPECT_TRUE(field->hasFocus());
        EXPECT_TRUE(prompts.Failures().empty());
        EXPECT_EQ(exited->count(), 0);
        EXPECT_EQ(Shown(), c.shown);
        // The focus has come in a second time since the edit, yet Escape still finds the first
        // text: coming back after a move by the program starts no new entry.
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_EQ(Shown(), "12/25/1990");
        // The person's leave still counts.
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(exited->count(), 1);
    }
}

TEST_F(DateEditTest, ConfirmLeaveAnswersForTheWindow)
{
    Enter("12/25/1990");
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Backspace);
    // Asks the same question as leaving does, with the same message and cursor move, but the
    // answer is a return value. Even when it is true, the focus stays and no Exited is sent.
    EXPECT_FALSE(field->ConfirmLeave());
    EXPECT_EQ(prompts.Failures(), std::vector<std::string> {InvalidInput});
    EXPECT_EQ(field->cursorPosition(), 9);
    QTest::keyClick(field, Qt::Key_1);
    EXPECT_TRUE(field->ConfirmLeave());
    EXPECT_EQ(field->FieldText(), "12/25/1991");
    EXPECT_EQ(prompts.Failures().size(), 1u);
    EXPECT_EQ(exited->count(), 0);
}

TEST_F(DateEditTest, AnotherWindowTakingTheActivationIsNoLeaving)
{
    Enter("12/25/1990");
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Backspace);
    QWidget box;
    box.show();
    box.activateWindow();
    // Activation is asynchronous, so without this wait the focus check could run while the field
    // still has it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    EXPECT_FALSE(field->hasFocus());
    box.hide();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(prompts.Failures().empty());
    EXPECT_EQ(exited->count(), 0);
    // The focus coming back is no new entry: Escape still returns to the
    // text from before the edit.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(Shown(), "12/25/1990");
}

TEST_F(DateEditTest, ShortCutsAndUnusedKeysReachTheWindow)
{
    // These actions live on the stack though the window is their parent. They are destroyed at the
    // end of the test, before the window, and so leave its list of children in time.
    QAction next(window.get());
    next.setShortcut(Qt::Key_F2);
    QAction open(window.get());
    open.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    window->addAction(&next);
    window->addAction(&open);
    QSignalSpy nextRan(&next, &QAction::triggered);
    QSignalSpy openRan(&open, &QAction::triggered);
    Enter("12/25/1990");
    QTest::keyClick(field, Qt::Key_F2);
    QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(nextRan.count(), 1);
    EXPECT_EQ(openRan.count(), 1);

    // A key the field does not use goes on to its parent.
    struct KeyWatch : QObject {
        int pressed = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress)
                ++pressed;
            return false;
        }
    } watch;
    window->installEventFilter(&watch);
    QTest::keyClick(field, Qt::Key_F7);
    EXPECT_EQ(watch.pressed, 1);
    window->removeEventFilter(&watch);

    EXPECT_EQ(Shown(), "12/25/1990");
    EXPECT_EQ(refused->count(), 0);
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(DateEditTest, NothingGoesRoundTheMask)
{
    Enter("12/25/1990");
    // Digits the mask would accept, so a refusal is due to the way they come in and not to what
    // they are.
    QGuiApplication::clipboard()->setText("0101");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Backspace, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_5);
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Shown(), "52/25/1990");
    // Ctrl+V, Shift+Insert, Ctrl+X, Ctrl+Backspace and Ctrl+Z, one refusal each. The 5 typed
    // before Ctrl+Z stays, so there is no undo behind the mask either.
    EXPECT_EQ(refused->count(), 5);

    // Select all, then a digit replaces everything through the mask.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_3);
    EXPECT_EQ(Shown(), "3_/__/____");

    QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, field->rect().center(),
                                field->mapToGlobal(field->rect().center()));
    QApplication::sendEvent(field, &menuAsked);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// Entered from the keyboard the field selects its whole text, and a date
// typed over it keeps none of the old digits; a click only places the cursor.
TEST_F(DateEditTest, EnteringFromTheKeyboardSelectsTheWholeDate)
{
    // Must come before the label is made, since it replaces the window that the label is added to.
    Open({DateOrder::DayMonthYear, '.'});
    auto* label = new QLabel(QStringLiteral("&Date"), window.get());
    label->setBuddy(field);
    window->layout()->addWidget(label);
    label->show();
    struct Case {
        const char* name;
        std::function<void()> enter;
        bool selected;
        const char* afterTyping; // "2.1.2001" typed
    };
    // With only two widgets that take the focus, Tab and Shift+Tab from the other field both lead
    // to this one. Over a selection the first 2 blanks everything else, giving "2_.1_.2001". After
    // a click the same keys overwrite "10.10.2000" one position at a time, so the second digits of
    // day and month stay: "20.10.2001".
    const Case cases[] = {
        {"Tab", [this] { QTest::keyClick(other, Qt::Key_Tab); }, true, "2_.1_.2001"},
        {"Shift+Tab", [this] { QTest::keyClick(other, Qt::Key_Backtab); }, true, "2_.1_.2001"},
        {"the label's short cut", [this] { QTest::keyClick(other, Qt::Key_D, Qt::AltModifier); }, true, "2_.1_.2001"},
        // Typed position by position from the start, old digits stay.
        {"a click at the start",
         [this] { QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(1, field->height() / 2)); }, false, "20.10.2001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->SetFieldText("10.10.2000");
        // A move by the program, so the text typed in the pass before is not checked and no
        // message gets in the way.
        other->setFocus();
        c.enter();
        ASSERT_TRUE(field->hasFocus());
        EXPECT_EQ(field->hasSelectedText(), c.selected);
        if (c.selected)
            EXPECT_EQ(field->selectedText(), "10.10.2000");
        else
            EXPECT_EQ(field->cursorPosition(), 0);
        QTest::keyClicks(field, "2.1.2001");
        EXPECT_EQ(Shown(), c.afterTyping);
        EXPECT_EQ(refused->count(), 0);
    }
    EXPECT_EQ(field->FieldText(), "20.10.2001");
}

TEST_F(DateEditTest, InputMethodTextIsRefused)
{
    Enter("12/25/1990");
    // Input methods deliver text without key events, so this path needs a refusal of its own. Two
    // characters in one event count as one refusal.
    QInputMethodEvent committed;
    committed.setCommitString("77");
    QApplication::sendEvent(field, &committed);
    EXPECT_EQ(Shown(), "12/25/1990");
    EXPECT_EQ(field->cursorPosition(), 0);
    EXPECT_EQ(refused->count(), 1);
}

TEST_F(DateEditTest, ClickPlacesTheCursorOffTheSeparator)
{
    Enter("12/25/1990");
    other->setFocus();
    exited->clear();
    // The first point that QLineEdit reads as the place before the separator.
    const int middle = field->height() / 2;
    int x = 0;
    // Searches from the left, since the width of the characters depends on the font. Position 2 is
    // the separator, so the click must end up on 3, the first digit of the day.
    while (x < field->width() && field->cursorPositionAt(QPoint(x, middle)) != 2)
        ++x;
    ASSERT_LT(x, field->width());
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(x, middle));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->cursorPosition(), 3);
    QTest::keyClick(field, Qt::Key_9);
    EXPECT_EQ(Shown(), "12/95/1990");
}

TEST_F(DateEditTest, GroupsFollowTheRegionalOrder)
{
    struct Case {
        const char* name;
        DateSettings settings;
        const char* programText;
        const char* shown;
        const char* typed;
        const char* shownAfterTyping;
        int firstBlankYearPosition;
    };
    // The typed text also covers a separator that comes after a full group. After "25" the cursor
    // is already past the first '.', so the typed '.' must neither be refused nor jump again, or
    // "12" would land in the year. In the second case the leading '-' skips the year, which stays
    // as it was.
    const Case cases[] = {
        {"day-month-year with '.'",
         {DateOrder::DayMonthYear, '.'},
         "7.3.1995",
         "_7._3.1995",
         "25.12.19",
         "25.12.1995",
         8},
        {"year-month-day with '-'",
         {DateOrder::YearMonthDay, '-'},
         "1995-3-7",
         "1995-_3-_7",
         "-12-25",
         "1995-12-25",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the field new settings and fresh spies; the prompts belong to the fixture and have
        // to be cleared by hand.
        Open(c.settings);
        prompts.Clear();
        Enter(c.programText);
        EXPECT_EQ(Shown(), c.shown);
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(Shown(), c.shownAfterTyping);
        EXPECT_EQ(refused->count(), 0);
        // Blank the first year position and try to leave.
        QTest::keyClick(field, Qt::Key_Home);
        if (c.firstBlankYearPosition > 0) {
            // Right skips the separators, so six steps go 1, 3, 4, 6, 7, 8 and end inside the
            // year. With the year in front, Home is already there.
            for (int i = 0; i < 6; ++i)
                QTest::keyClick(field, Qt::Key_Right);
        }
        QTest::keyClick(field, Qt::Key_Delete);
        // Moves the cursor off the blank, so that its place after Tab can only come from the
        // refused leave.
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(prompts.Failures(), std::vector<std::string> {InvalidInput});
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(field->cursorPosition(), c.firstBlankYearPosition);
    }
}

// The field shows no order of its own; its hint names it.
TEST(DateHint, NamesTheRegionalOrderWithItsSeparator)
{
    // The separator given is put between the words both times, so the hint has the same shape as
    // the date itself.
    EXPECT_EQ(DateHint({DateOrder::MonthDayYear, '/'}).toStdString(), "Date (month/day/year)");
    EXPECT_EQ(DateHint({DateOrder::DayMonthYear, '.'}).toStdString(), "Date (day.month.year)");
    EXPECT_EQ(DateHint({DateOrder::YearMonthDay, '-'}).toStdString(), "Date (year-month-day)");
}

} // namespace
