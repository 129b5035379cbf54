// The window and its boxes on a Wayland compositor, with the real boxes of
// the program: the start-up reminder box and a question box each show their
// whole caption and text, the window shows, and a date typed into the date
// field is the event's date once the field is left. Run by wayland_test.sh,
// which starts the compositor.
#include "support/event_files.h"
#include "support/test_support.h"
#include "toolkit/date_edit.h"
#include "toolkit/exit_edit.h"
#include "toolkit/qt_prompts.h"
#include "window/form1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Qt draws a window's frame itself on a compositor that draws none, its
// title between the frame's left edge and three buttons of 18 pixels, 5
// apart and 8 from the right edge.
const int TitleBarButtons = 3 * (18 + 5) + 8;

struct SeenBox {
    std::string Title, Text;
    bool CaptionFits = false;
    bool TextFits = false;
};

// Watches for the program's boxes while a step runs, notes each one and
// answers it with its escape button, as a person closing it would.
class BoxWatcher {
public:
    BoxWatcher()
    {
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }

    std::vector<SeenBox> Seen;

private:
    void Look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == answered_)
            return;
        // Shown and laid out: the compositor has placed it.
        if (!QTest::qWaitForWindowExposed(box, 5000))
            return;
        answered_ = box;
        SeenBox seen;
        seen.Title = box->windowTitle().toStdString();
        seen.Text = box->text().toStdString();
        const QFontMetrics titleFont(QGuiApplication::font());
        const int frameWidth = box->frameGeometry().width();
        seen.CaptionFits = frameWidth >= titleFont.horizontalAdvance(box->windowTitle()) + TitleBarButtons;
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        seen.TextFits = label && label->width() >= label->fontMetrics().horizontalAdvance(box->text())
                        && box->rect().contains(label->mapTo(box, label->rect().bottomRight()));
        Seen.push_back(seen);
        QAbstractButton* button = box->escapeButton();
        if (!button)
            button = box->defaultButton();
        QTimer::singleShot(200, box, [button] { button->click(); });
    }

    QTimer timer_;
    QPointer<QMessageBox> answered_;
};

} // namespace

TEST(WaylandTest, BoxesAndTheWindowShowAndTheDateFieldTakesATypedDate)
{
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "wayland")
        << "the test runs on the compositor that wayland_test.sh starts";
    TempDir dir;
    FixedClock clock(1997, 3, 10, 9, 30);
    const std::string events = MakeEventFile(dir.File("ann.evt"), {{"Ann", SerialOfDay(1990, 3, 10)}});
    WriteSettingsLines(dir.File("dayspur.dat"), {events, "3", "3", "F", "F", "T", events});

    QtPrompts prompts("dayspur");
    TForm1 form(prompts, dir.File("dayspur.dat"));
    {
        BoxWatcher watcher;
        form.FormCreate();
        ASSERT_EQ(watcher.Seen.size(), 1u);
        EXPECT_EQ(watcher.Seen[0].Title, "dayspur");
        EXPECT_EQ(watcher.Seen[0].Text, "Ann (7)");
        EXPECT_TRUE(watcher.Seen[0].CaptionFits) << "the start-up box cuts its caption";
        EXPECT_TRUE(watcher.Seen[0].TextFits) << "the start-up box cuts its text";
    }

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, 10000));
    // A compositor without a seat (no keyboard, no pointer) never makes a
    // window active; the window is made so in Qt, as a person's click would
    // on a desktop, so that the fields see their focus come and go, once the
    // events of the show are handled.
    QApplication::processEvents();
    if (QApplication::activeWindow() != &form)
        QApplication::setActiveWindow(&form);
    ASSERT_EQ(QApplication::activeWindow(), &form);
    EXPECT_EQ(form.windowTitle().toStdString(), "Dayspur");
    EXPECT_EQ(form.width(), 497);

    form.DateEdit->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QTest::keyClick(form.DateEdit, Qt::Key_Home);
    QTest::keyClicks(form.DateEdit, "06151980");
    EXPECT_EQ(form.DateEdit->FieldText(), "06/15/1980");
    form.Edit1->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(std::floor(form.State().Events[1].Date()), SerialOfDay(1980, 6, 15));
    EXPECT_TRUE(form.State().Modified);

    // A question box, answered No: the caption "Confirm" is whole.
    {
        BoxWatcher watcher;
        form.Delete1->trigger();
        ASSERT_EQ(watcher.Seen.size(), 1u);
        EXPECT_EQ(watcher.Seen[0].Title, "Confirm");
        EXPECT_EQ(watcher.Seen[0].Text, "Delete this event?");
        EXPECT_TRUE(watcher.Seen[0].CaptionFits) << "the question box cuts its caption";
        EXPECT_TRUE(watcher.Seen[0].TextFits) << "the question box cuts its text";
    }
    EXPECT_EQ(form.State().Events.NumEvents, 1);
    form.hide();
}
