// A window on the offscreen platform with scripted prompts, a fixed clock
// and a folder of its own for the settings file and event files.
#pragma once

#include "events/event_table.h"
#include "support/event_files.h"
#include "support/scripted_prompts.h"
#include "support/test_support.h"
#include "window/form1.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Gives a control the focus as Tab does.
inline void Focus(QWidget* control)
{
    control->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

// Leaves the focused field by Tab, as a person would.
inline void TabOut()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
}

class WindowFixture : public ::testing::Test {
protected:
    WindowFixture() : clock(1997, 3, 10, 9, 30) { }

    std::string SettingsFile() const { return dir.File("dayspur.dat"); }

    // An event file of these events in the test's folder.
    std::string MakeEventFile(const std::string& name, const std::vector<EventEntry>& events)
    {
        return ::MakeEventFile(dir.File(name), events);
    }

    // Settings lines, each ended by CR LF.
    void WriteSettingsLines(const std::vector<std::string>& lines) const
    {
        ::WriteSettingsLines(SettingsFile(), lines);
    }

    // Makes the window, runs the start-up work and shows it.
    TForm1& Start()
    {
        form = std::make_unique<TForm1>(prompts, SettingsFile());
        form->FormCreate();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return *form;
    }

    // Closes the window as the user does, with the close request.
    bool CloseWindow()
    {
        bool closed = form->close();
        QApplication::processEvents();
        return closed;
    }

    void TearDown() override
    {
        if (form) {
            form->hide();
            form.reset();
        }
    }

    std::string Caption() const { return form->windowTitle().toStdString(); }

    TempDir dir;
    FixedClock clock;
    ScriptedPrompts prompts;
    std::unique_ptr<TForm1> form;
};
