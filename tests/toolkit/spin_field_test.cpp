// The spin field alone, beside a line edit to take the focus, driven by real
// key and mouse events. The regional decimal separator here is ",".
#include "toolkit/spin_field.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QWidget>

#include <climits>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Failures show a QString as its text, not as a list of characters.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Lets the test find the arrows where the style draws them.
class ProbedSpinField : public SpinField {
public:
    using SpinField::SpinField;

    // Asks the style for the arrow's rectangle with the field's own style option, so the point
    // follows the style and the size in use. It is in the field's coordinates, which
    // QTest::mouseClick takes, and holds only once the window has been laid out.
    QPoint ArrowCentre(QStyle::SubControl arrow) const
    {
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, this).center();
    }
};

// Records the reasons of the focus-out events a widget receives.
class FocusOutWatch : public QObject {
public:
    // Sees the events that come after this point. The widget does not own the watch; Qt drops the
    // filter when the watch is destroyed.
    explicit FocusOutWatch(QWidget* widget) { widget->installEventFilter(this); }
    QList<Qt::FocusReason> Reasons;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter runs before the widget gets the event. The base class returns false, so the
        // field still handles its focus-out and can emit Exited.
        if (event->type() == QEvent::FocusOut)
            Reasons.append(static_cast<QFocusEvent*>(event)->reason());
        return QObject::eventFilter(watched, event);
    }
};

class SpinFieldTest : public ::testing::Test {
protected:
    // The window must be active before the focus is set, because hasFocus() is false in an
    // inactive window. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        window_ = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(window_.get());
        // Bounds 1 and 10 and the separator "," underlie the expected values below. The window is
        // the parent and deletes both fields, so the raw pointers need no delete.
        spin = new ProbedSpinField(1, 10, ',', window_.get());
        other = new QLineEdit(window_.get());
        layout->addWidget(spin);
        layout->addWidget(other);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        spin->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(spin->hasFocus());
    }

    // Empties the field and types text into it, key by key. A character
    // outside ASCII comes as a key of its own code, as a keyboard of another
    // script sends it.
    void Type(const QString& text)
    {
        // Clearing and typing change the text but not Value(): after ShowValue(4) and Type("15")
        // the text is "15" and Value() is still 4.
        spin->clear();
        for (QChar c : text) {
            // keyClick with a char works out the key from an ASCII character, so other characters
            // need the call that takes key and text separately.
            if (c.unicode() < 0x80)
                QTest::keyClick(spin, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, spin, Qt::Key(c.unicode()), QString(c), Qt::NoModifier);
        }
    }

    QWidget* Window() { return window_.get(); }

    ProbedSpinField* spin = nullptr;
    QLineEdit* other = nullptr;

private:
    std::unique_ptr<QWidget> window_;
};

TEST_F(SpinFieldTest, StartsAtItsLowestValue)
{
    EXPECT_EQ(spin->Text(), "1");
    EXPECT_EQ(spin->Value(), 1);
}

// The nearest bound replaces a number outside the range: 200 becomes 10 and -5 becomes 1. Text and
// Value() must agree afterwards.
TEST_F(SpinFieldTest, ShowValueBringsTheValueIntoTheBounds)
{
    struct Case {
        const char* name;
        int value;
        int shown;
    } const cases[] = {
        {"inside", 7, 7}, {"the lowest", 1, 1}, {"the highest", 10, 10},      {"above", 200, 10},
        {"zero", 0, 1},   {"negative", -5, 1},  {"largest int", INT_MAX, 10}, {"smallest int", INT_MIN, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spin->ShowValue(c.value);
        EXPECT_EQ(spin->Text(), QString::number(c.shown));
        EXPECT_EQ(spin->Value(), c.shown);
    }
}

// A step starts from the typed text if that is a whole number, otherwise from Value(). With 4
// shown, "7" and Up give 8, but "2,5" and Up give 5. A step away from the bounds does nothing; one
// towards them counts from the nearest bound, so "15" and Down give 9.
TEST_F(SpinFieldTest, KeysStepWithinTheBounds)
{
    struct Case {
        const char* name;
        int shown;         // shown first
        // nullptr and "" differ: nullptr leaves the shown number in place, "" empties the field
        // before the key is pressed.
        const char* typed; // then typed over it, or nullptr
        Qt::Key key;
        const char* text; // the text afterwards
        // Differs from the text where a step did nothing: "15" stays in the field while Value()
        // remains 4.
        int value;        // Value() afterwards
    } const cases[] = {
        {"Up from 4", 4, nullptr, Qt::Key_Up, "5", 5},
        {"Down from 4", 4, nullptr, Qt::Key_Down, "3", 3},
        {"Up from 10 stays 10", 10, nullptr, Qt::Key_Up, "10", 10},
        {"Down from 1 stays 1", 1, nullptr, Qt::Key_Down, "1", 1},
        {"Page Up stops at 10", 4, nullptr, Qt::Key_PageUp, "10", 10},
        {"Page Down stops at 1", 4, nullptr, Qt::Key_PageDown, "1", 1},
        {"Up from a typed number", 4, "7", Qt::Key_Up, "8", 8},
        {"Down from a typed number with a sign", 4, "+7", Qt::Key_Down, "6", 6},
        {"Up from a typed number above the bounds does nothing", 4, "15", Qt::Key_Up, "15", 4},
        {"Down from a typed number above the bounds steps from 10", 4, "15", Qt::Key_Down, "9", 9},
        {"Down from a typed number below the bounds does nothing", 4, "-3", Qt::Key_Down, "-3", 4},
        {"Up from a lone sign starts from the value shown", 4, "-", Qt::Key_Up, "5", 5},
        {"Down from an empty field starts from the value shown", 4, "", Qt::Key_Down, "3", 3},
        {"Up from a decimal starts from the value shown", 4, "2,5", Qt::Key_Up, "5", 5},
        {"Up from no number at 10 stays 10", 10, "-", Qt::Key_Up, "-", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets text and value together, so nothing typed in the case before is carried over.
        spin->ShowValue(c.shown);
        if (c.typed)
            Type(c.typed);
        QTest::keyClick(spin, c.key);
        EXPECT_EQ(spin->Text(), c.text);
        EXPECT_EQ(spin->Value(), c.value);
    }
}

TEST_F(SpinFieldTest, ArrowsStepAndStopAtTheBounds)
{
    const QPoint up = spin->ArrowCentre(QStyle::SC_SpinBoxUp);
    const QPoint down = spin->ArrowCentre(QStyle::SC_SpinBoxDown);
    // Were both points the same, the clicks below could not tell one arrow from the other.
    ASSERT_NE(up, down);

    // One below the bound: the first click must step to 10 and the second must change nothing.
    spin->ShowValue(9);
    QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, up);
    EXPECT_EQ(spin->Text(), "10");
    QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, up);
    EXPECT_EQ(spin->Text(), "10");

    spin->ShowValue(2);
    QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, down);
    EXPECT_EQ(spin->Text(), "1");
    QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, down);
    EXPECT_EQ(spin->Text(), "1");
    EXPECT_EQ(spin->Value(), 1);

    // Calls the slot without an event, and shows that the field still steps up after stopping at
    // its lowest value.
    spin->stepUp();
    EXPECT_EQ(spin->Text(), "2");
    EXPECT_EQ(spin->Value(), 2);
}

// Characters are judged singly, not as a number: "+-3" is kept whole, while "1x2Y" loses two
// letters and leaves "12".
TEST_F(SpinFieldTest, TakesDigitsSignsAndTheDecimalSeparatorOnly)
{
    struct Case {
        const char* name;
        QString keys;
        const char* text;
        // One Refused signal for each key that was not taken, so "2.5" gives one, for the point.
        int refused;
    } const cases[] = {
        {"digits", "15", "15", 0},
        {"the lowest and the highest digit", "90", "90", 0},
        {"a lone minus", "-", "-", 0},
        {"signs and digits", "+-3", "+-3", 0},
        {"the decimal separator", "2,5", "2,5", 0},
        {"a letter", "a", "", 1},
        {"letters among digits", "1x2Y", "12", 2},
        {"a space", "1 2", "12", 1},
        {"a separator that is not the regional one", "2.5", "25", 1},
        {"a digit of another script", QString::fromUtf8("\u0663"), "", 1},
        {"a currency sign", "$5", "5", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spin->ShowValue(4);
        // Made anew in each case and after ShowValue, so it counts from zero and hears only the
        // typing.
        QSignalSpy refused(spin, &SpinField::Refused);
        Type(c.keys);
        EXPECT_EQ(spin->Text(), c.text);
        EXPECT_EQ(refused.count(), c.refused);
        EXPECT_EQ(spin->Value(), 4);
    }
}

// A paste is taken whole or not at all: "1a2" leaves the field empty, where typing the same keys
// would leave "12".
TEST_F(SpinFieldTest, PasteOfForeignCharactersIsKeptOut)
{
    struct Case {
        const char* name;
        const char* pasted;
        const char* text;
    } const cases[] = {
        {"digits", "12", "12"},
        {"digits with a letter", "1a2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::clipboard()->setText(c.pasted);
        // Without this the "12" pasted in the first case would still be there in the second.
        spin->clear();
        QTest::keyClick(spin, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(spin->Text(), c.text);
    }
}

// Leaving neither corrects the text nor takes it over as the value: "15" stays on show while
// Value() is still 4. A plain QSpinBox would fix such text up.
TEST_F(SpinFieldTest, LeavingKeepsTheTextAsTyped)
{
    struct Case {
        const char* name;
        const char* typed;
    } const cases[] = {
        {"a number above the bounds", "15"},
        {"a number below the bounds", "0"},
        {"a lone minus", "-"},
        {"nothing", ""},
        {"a decimal", "3,5"},
        {"a number with a sign", "+4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spin->ShowValue(4);
        // The case before ended with the focus in the other field, so it has to come back before
        // Tab can leave again.
        spin->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(spin->hasFocus());
        // Starts after the focus has returned, so the count covers this one departure.
        QSignalSpy exited(spin, &SpinField::Exited);
        Type(c.typed);
        QTest::keyClick(spin, Qt::Key_Tab);
        EXPECT_TRUE(other->hasFocus());
        EXPECT_EQ(spin->Text(), c.typed);
        EXPECT_EQ(spin->Value(), 4);
        EXPECT_EQ(exited.count(), 1);
    }
}

TEST_F(SpinFieldTest, ExitedOnlyWhenTheFocusReallyLeaves)
{
    QSignalSpy exited(spin, &SpinField::Exited);
    // Proves that focus-out events did arrive. Without it, a count of no exits could just mean
    // that nothing happened.
    FocusOutWatch watch(spin);
    Type("15");

    // Another window taking the activation, as a box does, is no exit.
    QWidget box;
    box.show();
    box.activateWindow();
    // Activation comes from the window system some time after the request, so the test has to wait
    // before it looks at the events.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    EXPECT_EQ(watch.Reasons, QList<Qt::FocusReason> {Qt::ActiveWindowFocusReason});
    EXPECT_EQ(exited.count(), 0);
    box.hide();
    Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    // Qt gives the focus back to the widget that had it when the window becomes active again. The
    // menu step below relies on that.
    ASSERT_TRUE(spin->hasFocus());
    EXPECT_EQ(spin->Text(), "15");

    // Nor is a menu opening over the field.
    QMenu menu(Window());
    menu.addAction("Item");
    // popup() returns at once, unlike exec(), which would hold the test until the menu closed.
    menu.popup(spin->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    menu.close();
    // Two in all, the activation and the menu. Getting the focus back is a focus-in event and is
    // not recorded.
    EXPECT_EQ(watch.Reasons.size(), 2);
    EXPECT_EQ(watch.Reasons.value(1), Qt::PopupFocusReason);
    EXPECT_EQ(exited.count(), 0);

    // A click into the other field is.
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(exited.count(), 1);
    EXPECT_EQ(spin->Text(), "15");
}

TEST_F(SpinFieldTest, DisabledFieldTakesNeitherFocusNorInput)
{
    QSignalSpy refused(spin, &SpinField::Refused);
    spin->ShowValue(4);
    // Moves the focus away first, so that disabling the field does not itself have to move it.
    other->setFocus();
    spin->setEnabled(false);

    spin->setFocus();
    EXPECT_FALSE(spin->hasFocus());
    // Tab passes over the disabled field and, with no other stop in the window, ends where it
    // began.
    QTest::keyClick(other, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());

    // These events go straight to the field, without needing the focus. A disabled widget ignores
    // them, so even "a" brings no Refused signal.
    QTest::keyClicks(spin, "7a");
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, spin->ArrowCentre(QStyle::SC_SpinBoxUp));
    EXPECT_EQ(spin->Text(), "4");
    EXPECT_EQ(spin->Value(), 4);
    EXPECT_EQ(refused.count(), 0);

    // The counterpart: the same Tab now reaches the field, so being disabled was what kept it out.
    spin->setEnabled(true);
    QTest::keyClick(other, Qt::Key_Tab);
    EXPECT_TRUE(spin->hasFocus());
}

} // namespace
