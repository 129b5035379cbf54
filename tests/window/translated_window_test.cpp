// The window in each shipped language, from the build's catalogues: every
// text fits the control it stands on, in the fixed layout of a window 497
// pixels wide, and Qt's own texts come in the same language.
#include "window/window_fixture.h"

#include "host/translate.h"
#include "support/program_run.h"
#include "toolkit/translated.h"

#include <QCheckBox>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTranslator>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::string> ShippedLanguages()
{
    std::ifstream linguas(std::string(DAYSPUR_SOURCE_DIR) + "/po/LINGUAS");
    std::vector<std::string> languages;
    for (std::string line; std::getline(linguas, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        for (std::string word; words >> word;)
            languages.push_back(word);
    }
    return languages;
}

} // namespace

class TranslatedWindowTest : public WindowFixture {
protected:
    // The texts from this language's catalogue in the build tree, Qt's own
    // from Qt's.
    void Speak(const std::string& language)
    {
        ::setenv("LANGUAGE", language.c_str(), 1);
        StartTranslations(BuildDir() + "/src/app/locale/");
        // Any locale but C lets LANGUAGE choose.
        std::setlocale(LC_MESSAGES, "en_US.UTF-8");
        LoadQtTranslations(*QCoreApplication::instance());
    }

    void TearDown() override
    {
        WindowFixture::TearDown();
        for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        ::unsetenv("LANGUAGE");
        std::setlocale(LC_MESSAGES, "C");
    }
};

TEST_F(TranslatedWindowTest, EveryTextFitsItsControlInEveryLanguage)
{
    std::vector<std::string> languages = ShippedLanguages();
    ASSERT_FALSE(languages.empty());
    languages.insert(languages.begin(), "C");
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        Speak(language);
        TForm1& window = Start();
        EXPECT_EQ(CatalogueLanguage(), language == "C" ? "" : language);
        if (language != "C") {
            EXPECT_NE(window.Previous1->text(), QStringLiteral("&Previous")) << "no catalogue was found";
        }
        for (QCheckBox* box : {window.BeforeBox, window.SameDayBox, window.AfterBox}) {
            SCOPED_TRACE(box->text().toStdString());
            EXPECT_LE(box->sizeHint().width(), box->width());
        }
        // A push button's size hint is never below the style's least width;
        // its text needs the button's margins on either side.
        QPushButton* add = window.FileAddButton;
        const int margin = add->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, add);
        EXPECT_LE(add->fontMetrics().horizontalAdvance(QString(add->text()).remove(QLatin1Char('&'))) + 2 * margin,
                  add->width())
            << add->text().toStdString();
        QTabBar* tabs = window.TabSet1;
        // Tabs that take more room than there is would scroll.
        EXPECT_LE(tabs->tabRect(tabs->count() - 1).right(), tabs->width());
        QMenuBar* menus = window.menuBar();
        EXPECT_LE(menus->actionGeometry(window.Event1->menuAction()).right(), menus->width());
        TearDown();
    }
}

// The file dialog and the standard buttons speak the window's language.
TEST_F(TranslatedWindowTest, QtsOwnTextsComeInTheSameLanguage)
{
    Speak("de");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Abbrechen");
    TearDown();
    Speak("C");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Cancel");
}
