// The main of every Qt test program: a QApplication on the offscreen
// platform unless the environment chose another, in the C locale with
// month-day-year dates and "/", whatever the machine's regional settings.
#include "support/test_support.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // And the English of the sources, whatever language the person asks for.
    ::unsetenv("LANGUAGE");
    FixedRegionalDates dates({DateOrder::MonthDayYear, '/'});
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
