// What assistive technology finds in the window: every object that can take
// the focus has a name, on every page, in every menu; the picture buttons
// are named by their hints; the date field tells its picture; and a box
// gives its caption and its whole text.
#include "toolkit/date_edit.h"
#include "toolkit/qt_prompts.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

#include <set>

namespace {

class Accessibility : public WindowFixture { };

std::string Describe(QAccessibleInterface* object)
{
    QObject* owner = object->object();
    std::string text = owner ? owner->metaObject()->className() : "an object of no class";
    if (owner && !owner->objectName().isEmpty())
        text += " " + owner->objectName().toStdString();
    return text + " (role " + std::to_string(object->role()) + ")";
}

// Walks the accessible objects below object, noting each one that can take
// the focus and has no name.
void Walk(QAccessibleInterface* object, std::set<QAccessibleInterface*>& seen, std::vector<std::string>& unnamed)
{
    if (!object || !object->isValid() || !seen.insert(object).second)
        return;
    if (object->state().focusable && object->text(QAccessible::Name).trimmed().isEmpty())
        unnamed.push_back(Describe(object));
    for (int i = 0; i < object->childCount(); ++i)
        Walk(object->child(i), seen, unnamed);
}

} // namespace

TEST_F(Accessibility, EveryFocusableObjectHasAName)
{
    Start();
    std::vector<std::string> unnamed;
    std::set<QAccessibleInterface*> seen;
    // The window's tree as assistive technology walks it, and every widget
    // of the window, on the pages not shown as well, its menus among them.
    Walk(QAccessible::queryAccessibleInterface(form.get()), seen, unnamed);
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (widget->focusPolicy() != Qt::NoFocus || qobject_cast<QMenu*>(widget))
            Walk(QAccessible::queryAccessibleInterface(widget), seen, unnamed);
    }
    EXPECT_GT(seen.size(), 20u) << "the walk found hardly anything";
    EXPECT_TRUE(unnamed.empty()) << "without a name: " << ::testing::PrintToString(unnamed);
}

TEST_F(Accessibility, PictureButtonsAreNamedByTheirHintsAndTheDateFieldTellsItsPicture)
{
    Start();
    for (QToolButton* button : {form->SBPrev, form->SBNext, form->SBAdd, form->SBTest}) {
        SCOPED_TRACE(button->toolTip().toStdString());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), button->toolTip());
    }
    QAccessibleInterface* date = QAccessible::queryAccessibleInterface(form->DateEdit);
    EXPECT_EQ(date->text(QAccessible::Name).toStdString(), "Date");
    EXPECT_EQ(date->text(QAccessible::Description).toStdString(), "A date as month, day, year, typed mm/dd/yyyy");

    struct Case {
        const char* name;
        DateSettings settings;
        const char* description;
    };
    const Case cases[] = {
        {"day first with dots", {DateOrder::DayMonthYear, '.'}, "A date as day, month, year, typed dd.mm.yyyy"},
        {"year first with dashes", {DateOrder::YearMonthDay, '-'}, "A date as year, month, day, typed yyyy-mm-dd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PictureDescription(c.settings).toStdString(), c.description);
    }
}

TEST_F(Accessibility, ABoxGivesItsCaptionAndItsWholeText)
{
    // Long enough to be broken into lines on the screen.
    const std::string text = "Tom & Jerry <b> " + std::string(120, 'x') + " (7)";
    QtPrompts boxes("dayspur");
    std::string name, description;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QAccessibleInterface* object = QAccessible::queryAccessibleInterface(box);
        name = object->text(QAccessible::Name).toStdString();
        description = object->text(QAccessible::Description).toStdString();
        box->escapeButton()->click();
    });
    boxes.ShowInfo(text);
    EXPECT_EQ(name, "dayspur");
    EXPECT_EQ(description, text);
}
