/*
 * Checks how a date picture, written either in letters such as dd.MM.yy or in strftime conversions
 * such as %d.%m.%Y, becomes a date order and a one-character separator. Two tables feed pictures
 * straight to DateSettingsFromPicture; the second also asks the system for the picture of each
 * listed locale and compares the text where that locale is installed. The last test goes through
 * ReadHostDateSettings instead, so it changes LC_ALL for the whole process and has to put it back
 * at the end.
 */
#include "host/regional.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>
#include <optional>
#include <string>

namespace {

// The date picture of an installed locale, or nullptr when it is missing.
std::optional<std::string> PictureOf(const char* name)
{
    // Loads the time category alone into a new locale object, so the process's own locale stays as
    // it is.
    locale_t locale = ::newlocale(LC_TIME_MASK, name, static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return std::nullopt;
    // nl_langinfo_l returns a pointer into the locale's data, so the text is copied into a string
    // before freelocale makes that pointer invalid.
    std::string picture = ::nl_langinfo_l(D_FMT, locale);
    ::freelocale(locale);
    return picture;
}

} // namespace

TEST(Regional, PictureDecidesOrderAndSeparator)
{
    struct Case {
        const char* name;
        const char* picture;
        DateOrder order;
        char separator;
    };
    // Month first with '/' is the result when a picture gives nothing to go by, as with an empty
    // one or %A. A separator has to stand between date fields, so the dot that ends "%Y." does not
    // count. A blank, tab or digit there gives '/', while fields that touch are passed over: in
    // "%C%y-%m-%d" nothing lies between %C and %y, and '-' comes from the next gap.
    const Case cases[] = {
        {"letters day first", "dd.MM.yy", DateOrder::DayMonthYear, '.'},
        {"letters year first", "yy-MM-dd", DateOrder::YearMonthDay, '-'},
        {"letters month first", "MM/dd/yy", DateOrder::MonthDayYear, '/'},
        {"letters short", "m/d/yy", DateOrder::MonthDayYear, '/'},
        {"letters only first 15 count", "xxxxxxxxxxxxxxxd.m.y", DateOrder::MonthDayYear, '/'},
        {"letters with a blank between", "d MMM yyyy", DateOrder::DayMonthYear, '/'},
        {"no letters", "", DateOrder::MonthDayYear, '/'},
        {"German", "%d.%m.%Y", DateOrder::DayMonthYear, '.'},
        {"ISO", "%Y-%m-%d", DateOrder::YearMonthDay, '-'},
        {"C locale", "%m/%d/%y", DateOrder::MonthDayYear, '/'},
        {"flags and padding", "%-d.%-m.%Y", DateOrder::DayMonthYear, '.'},
        {"space-padded day", "%e/%m/%Y", DateOrder::DayMonthYear, '/'},
        {"whole-date conversion, year first", "%F", DateOrder::YearMonthDay, '-'},
        {"whole-date conversion, month first", "%D", DateOrder::MonthDayYear, '/'},
        {"no fields", "%A", DateOrder::MonthDayYear, '/'},
        {"a weekday name between the fields", "%d%A.%m.%Y", DateOrder::DayMonthYear, '/'},
        {"a tab between the fields", "%d%t%m%t%Y", DateOrder::DayMonthYear, '/'},
        {"a literal percent sign", "%d%%%m%%%Y", DateOrder::DayMonthYear, '%'},
        {"a digit between the fields", "%d0%m0%Y", DateOrder::DayMonthYear, '/'},
        {"a character after the last field only", "%Y.", DateOrder::YearMonthDay, '/'},
        {"adjacent fields, then a blank", "%C%y %m %d", DateOrder::YearMonthDay, '/'},
        {"adjacent fields, then a plain character", "%C%y-%m-%d", DateOrder::YearMonthDay, '-'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DateSettings settings = DateSettingsFromPicture(c.picture);
        EXPECT_EQ(settings.Order, c.order);
        EXPECT_EQ(settings.Separator, c.separator);
    }
}

// Pictures as the installed locales give them. Each is also compared with
// the installed locale's own, so the table stays true to the system.
TEST(Regional, RealLocalePictures)
{
    struct Case {
        const char* locale;
        const char* picture;
        DateOrder order;
        char separator;
    };
    // A \x escape runs on for as long as hex digits follow, so a row added here must not put a
    // digit or a letter from a to f straight after one. In the zh_TW row '~' is the second byte of
    // a character, and the expected '/' means it must not be taken for a separator.
    const Case cases[] = {
        {"en_US.UTF-8", "%m/%d/%Y", DateOrder::MonthDayYear, '/'},
        {"de_DE.UTF-8", "%d.%m.%Y", DateOrder::DayMonthYear, '.'},
        {"ja_JP.UTF-8", "%Y\u5e74%m\u6708%d\u65e5", DateOrder::YearMonthDay, '/'},
        {"ja_JP.eucjp", "%Y\xc7\xaf%m\xb7\xee%d\xc6\xfc", DateOrder::YearMonthDay, '/'},
        {"zh_TW (a second byte that is plain ASCII)", "%Y\xa6~%m\xa4\xeb%d\xa4\xe9", DateOrder::YearMonthDay, '/'},
        {"ko_KR.UTF-8", "%Y\ub144 %m\uc6d4 %d\uc77c", DateOrder::YearMonthDay, '/'},
        {"en_HK.UTF-8", "%A, %B %d, %Y", DateOrder::MonthDayYear, '/'},
        {"kl_GL.UTF-8", "%b %d %Y", DateOrder::MonthDayYear, '/'},
        {"en_PH.UTF-8", "%A, %d %B, %Y", DateOrder::DayMonthYear, '/'},
        {"ms_MY.UTF-8", "%A %d %b %Y", DateOrder::DayMonthYear, '/'},
        {"ar_AE.UTF-8", "%d %b, %Y", DateOrder::DayMonthYear, '/'},
        {"ar_SA.UTF-8", "%A %e %B %Y", DateOrder::DayMonthYear, '/'},
        {"fr_CA.UTF-8", "%Y-%m-%d", DateOrder::YearMonthDay, '-'},
        {"sv_SE.UTF-8", "%Y-%m-%d", DateOrder::YearMonthDay, '-'},
        {"hu_HU.UTF-8", "%Y-%m-%d", DateOrder::YearMonthDay, '-'},
        {"bg_BG.UTF-8", "%e.%m.%Y", DateOrder::DayMonthYear, '.'},
        {"lv_LV.UTF-8", "%Y.%m.%d.", DateOrder::YearMonthDay, '.'},
        {"ca_ES.UTF-8", "%-d/%-m/%y", DateOrder::DayMonthYear, '/'},
        {"da_DK.UTF-8", "%d-%m-%Y", DateOrder::DayMonthYear, '-'},
        {"th_TH.UTF-8", "%d/%m/%Ey", DateOrder::DayMonthYear, '/'},
        {"fa_IR.UTF-8", "%Oy/%Om/%Od", DateOrder::YearMonthDay, '/'},
        {"eu_ES.UTF-8 (a name after the separator)", "%a, %Y.eko %bren %da", DateOrder::YearMonthDay, '.'},
        {"bo_CN.UTF-8 (text before the first field)",
         "\u0f54\u0f66\u0fb1\u0f72\u0f0b\u0f63\u0f7c%y\u0f5f\u0f63%m\u0f5a\u0f7a\u0f66%d", DateOrder::YearMonthDay,
         '/'},
        {"ps_AF.UTF-8 (year first after text)", "\u062f %Y \u062f %B %e", DateOrder::YearMonthDay, '/'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        DateSettings settings = DateSettingsFromPicture(c.picture);
        EXPECT_EQ(settings.Order, c.order);
        EXPECT_EQ(settings.Separator, c.separator);
        std::string name(c.locale);
        // Cuts off a row's remark, so "zh_TW (a second byte ...)" becomes "zh_TW". Without a
        // blank, find gives npos and substr keeps the whole name.
        name = name.substr(0, name.find(' '));
        // A locale that is not installed skips just this comparison; the order and separator above
        // are checked on every machine.
        if (std::optional<std::string> installed = PictureOf(name.c_str())) {
            EXPECT_EQ(*installed, c.picture);
        }
    }
}

// LC_ALL overrides LC_TIME and LANG, so each row decides the locale whatever else the environment
// holds.
TEST(Regional, LocaleFromTheEnvironment)
{
    struct Case {
        const char* locale;
        DateOrder order;
        char separator;
    };
    // Neighbouring rows expect different results, so an answer kept from an earlier call would
    // fail.
    const Case cases[] = {
        {"C", DateOrder::MonthDayYear, '/'},           {"de_DE.UTF-8", DateOrder::DayMonthYear, '.'},
        {"en_US.UTF-8", DateOrder::MonthDayYear, '/'}, {"sv_SE.UTF-8", DateOrder::YearMonthDay, '-'},
        {"ja_JP.UTF-8", DateOrder::YearMonthDay, '/'}, {"en_HK.UTF-8", DateOrder::MonthDayYear, '/'},
    };
    const char* saved = std::getenv("LC_ALL");
    // setenv may invalidate the text getenv points at, so the value is copied first. After the
    // loop the pointer only tells a variable that was unset from one that was set but empty.
    std::string savedValue = saved ? saved : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        ::setenv("LC_ALL", c.locale, 1);
        DateSettings settings = ReadHostDateSettings();
        EXPECT_EQ(settings.Order, c.order);
        EXPECT_EQ(settings.Separator, c.separator);
    }
    if (saved)
        ::setenv("LC_ALL", savedValue.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}
