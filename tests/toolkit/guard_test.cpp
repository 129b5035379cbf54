// The guard alone: whatever leaves a handler ends up in one failure box and
// never goes further.
#include "toolkit/guard.h"

#include "host/failure.h"
#include "support/scripted_prompts.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(GuardTest, WhateverLeavesAHandlerIsShownOnceAndGoesNoFurther)
{
    struct Case {
        const char* name;
        std::function<void()> handler;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"a handler that ends", [] {}, {}},
        {"a failure with the system's message", [] { throw Failure("Disk full"); }, {"Disk full"}},
        {"a failed allocation", [] { throw std::bad_alloc(); }, {"Out of memory"}},
        {"a fault of the program", [] { throw std::logic_error("index out of range"); }, {"index out of range"}},
        {"something that is no exception", [] { throw 7; }, {"Unexpected failure"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts;
        Guard guard(prompts);
        bool ranToItsEnd = false;
        bool returned = guard.Run([&] {
            c.handler();
            ranToItsEnd = true;
        });
        EXPECT_EQ(returned, ranToItsEnd);
        EXPECT_EQ(returned, c.shown.empty());
        EXPECT_EQ(prompts.Failures(), c.shown);
    }
}

// A failure found without a throw shows the same box, and a drag in progress
// lets the mouse go first so that the box can be answered.
TEST(GuardTest, ReportShowsTheBoxAfterReleasingTheMouse)
{
    ScriptedPrompts prompts;
    Guard guard(prompts);
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.grabMouse();
    ASSERT_EQ(QWidget::mouseGrabber(), &window);
    QWidget* grabberWhileShown = &window;
    prompts.WhileShown = [&](const ScriptedPrompts::Shown&) { grabberWhileShown = QWidget::mouseGrabber(); };

    guard.Report("Invalid input value");
    EXPECT_EQ(prompts.Failures(), std::vector<std::string> {"Invalid input value"});
    EXPECT_EQ(grabberWhileShown, nullptr);

    window.grabMouse();
    guard.Run([] { throw Failure("File not found"); });
    EXPECT_EQ(prompts.Failures(), (std::vector<std::string> {"Invalid input value", "File not found"}));
    EXPECT_EQ(grabberWhileShown, nullptr);
}

} // namespace
