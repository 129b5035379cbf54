// Under every installed locale, the date the field shows reads back as the
// same day, and the field shows only plain ASCII.
#include "calendar/date_text.h"
#include "host/regional.h"
#include "toolkit/date_mask.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <vector>

namespace {

// Takes one name per line from the output of "locale -a". If the command cannot be started the
// list is empty, which the test below treats as a failure.
std::vector<std::string> InstalledLocales()
{
    std::vector<std::string> names;
    FILE* pipe = ::popen("locale -a", "r");
    if (!pipe)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string name(line);
        // fgets keeps the line ending, and newlocale would not know a name that still carried it.
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        if (!name.empty())
            names.push_back(name);
    }
    ::pclose(pipe);
    return names;
}

// Accepts space to '~'. A byte above 0x7F fails whether char is signed or not: it is either
// negative, so below ' ', or greater than '~'.
bool PlainAscii(const std::string& text)
{
    for (char c : text)
        if (c < ' ' || c > '~')
            return false;
    return true;
}

// The day a text reads as; 0 (and a reported failure) when it reads as none.
TDateTime ReadBack(const std::string& text, DateSettings settings)
{
    // Stays 0 if the parser throws; EXPECT_NO_THROW catches the exception, so the remaining dates
    // and locales are still tried.
    TDateTime day = 0;
    EXPECT_NO_THROW(day = ParseDateText(text, settings)) << "'" << text << "'";
    return day;
}

} // namespace

TEST(DateTextUnderEveryLocale, ShownDateReadsBackAsTheSameDay)
{
    // 3 and 11 also make a valid date when swapped, so a mixed-up day and month shows as a
    // different day.
    const DateParts dates[] = {
        {1950, 3, 11}, {2000, 1, 1}, {2000, 2, 29}, {1999, 12, 31}, {100, 1, 1}, {9999, 12, 31},
    };
    const std::vector<std::string> locales = InstalledLocales();
    // Without this, an empty list would skip the loop and the test would pass without checking
    // anything.
    ASSERT_FALSE(locales.empty()) << "locale -a listed no locale";
    for (const std::string& name : locales) {
        locale_t locale = ::newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(0));
        if (locale == static_cast<locale_t>(0)) {
            ADD_FAILURE() << "listed locale " << name << " does not load";
            continue;
        }
        // Copied into a string because the returned text belongs to the locale, which is freed
        // next.
        const std::string picture = ::nl_langinfo_l(D_FMT, locale);
        ::freelocale(locale);
        const DateSettings settings = DateSettingsFromPicture(picture);
        SCOPED_TRACE(name + " with the picture " + picture + " and the separator " + settings.Separator);
        for (const DateParts& date : dates) {
            SCOPED_TRACE(std::to_string(date.Year) + "-" + std::to_string(date.Month) + "-" + std::to_string(date.Day));
            const TDateTime serial = DateFromParts(date.Year, date.Month, date.Day);
            const std::string written = DateFieldText(date, settings);

            DateMask shown(settings);
            shown.SetText(written);
            EXPECT_TRUE(PlainAscii(shown.DisplayText())) << shown.DisplayText();
            EXPECT_EQ(ReadBack(shown.Text(), settings), serial);

            // Typed key by key as it is shown, the date is the same day too.
            DateMask typed(settings);
            // The mask refuses spaces and foreign separators, so the written date may contain
            // neither.
            for (char key : written)
                EXPECT_TRUE(typed.Type(key)) << "key '" << key << "' refused";
            EXPECT_EQ(ReadBack(typed.Text(), settings), serial);
        }
    }
}
