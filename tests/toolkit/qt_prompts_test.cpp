// The real boxes, shown from the test while a timer looks at the open box and
// closes it as a person would: a key, a click on a button, or the window's
// close button. A window of the test is active before every box.
#include "toolkit/qt_prompts.h"

#include "support/test_support.h"
#include "toolkit/file_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// The boxes are shown on a screen as wide as a desktop's, where a narrower
// limit of the toolkit's own would show; the offscreen platform's screen is
// only 800 pixels wide unless it is told otherwise before it starts.
class WideOffscreenScreen {
public:
    WideOffscreenScreen()
    {
        if (std::getenv("QT_QPA_PLATFORM"))
            return;
        path_ = "/tmp/dayspur-qt-prompts-screen-" + std::to_string(::getpid()) + ".json";
        std::ofstream(path_) << R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1920, "height": 1080}]})";
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path_).c_str(), 0);
    }
    ~WideOffscreenScreen()
    {
        if (!path_.empty())
            std::remove(path_.c_str());
    }

private:
    std::string path_;
};
const WideOffscreenScreen wideScreen;

// How the test closes the box.
struct Action {
    enum Kind { Key, Click, CloseButton } What;
    int KeyCode = 0; // for Key
    QString Button;  // for Click: the button's text
    const char* Name = "";
};

const Action PressReturn {Action::Key, Qt::Key_Return, {}, "Return"};
const Action PressEnter {Action::Key, Qt::Key_Enter, {}, "Enter"};
const Action PressEscape {Action::Key, Qt::Key_Escape, {}, "Escape"};
const Action CloseWindow {Action::CloseButton, 0, {}, "the window's close button"};

// What the box showed while it was up.
struct Look {
    QString Title, Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    Qt::TextFormat Format = Qt::AutoText;
    Qt::TextFormat LabelFormat = Qt::AutoText;
    QStringList Buttons;
    QString DefaultButton, EscapeButton;
    Qt::WindowModality Modality = Qt::NonModal;
    QRect Frame, Area, Label;
    int LineHeight = 0;     // one line of the label's font
    int OneLineWidth = 0;   // the whole text on one line in that font
    int WidestWord = 0;     // its widest word in that font
    QSize TextNeeds;        // the label's text laid out at the label's width
    int HeightForWidth = 0; // the label's own need at its width
};

Look LookAt(QMessageBox& box)
{
    Look look;
    look.Title = box.windowTitle();
    look.Text = box.text();
    look.Icon = box.icon();
    look.Format = box.textFormat();
    for (QAbstractButton* button : box.buttons())
        look.Buttons << button->text();
    look.Buttons.sort();
    if (box.defaultButton())
        look.DefaultButton = box.defaultButton()->text();
    if (box.escapeButton())
        look.EscapeButton = box.escapeButton()->text();
    look.Modality = box.windowModality();
    look.Frame = box.frameGeometry();
    look.Area = box.screen()->availableGeometry();
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        look.LabelFormat = label->textFormat();
        look.Label = QRect(label->mapToGlobal(QPoint(0, 0)), label->size());
        QFontMetrics metrics(label->font());
        look.LineHeight = metrics.height();
        look.OneLineWidth = metrics.horizontalAdvance(box.text());
        for (const QString& word : box.text().split(QLatin1Char(' ')))
            look.WidestWord = std::max(look.WidestWord, metrics.horizontalAdvance(word));
        look.TextNeeds
            = metrics.boundingRect(QRect(0, 0, label->width(), QWIDGETSIZE_MAX), Qt::TextWordWrap, label->text())
                  .size();
        look.HeightForWidth = label->heightForWidth(label->width());
    }
    return look;
}

void Act(QMessageBox& box, const Action& action)
{
    switch (action.What) {
    case Action::Key:
        QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, static_cast<Qt::Key>(action.KeyCode));
        break;
    case Action::Click:
        for (QAbstractButton* button : box.buttons())
            if (button->text() == action.Button)
                QTest::mouseClick(button, Qt::LeftButton);
        break;
    case Action::CloseButton:
        box.close();
        break;
    }
}

// Runs show, which opens a box and returns once it is closed. While the box
// is up it is looked at and then closed by action. A box that does not close
// that way is closed by force after a while, and the test fails.
Look WhileUp(const std::function<void()>& show, const Action& action)
{
    Look look;
    bool seen = false;
    bool stuck = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (seen || !box || !box->isVisible())
            return;
        seen = true;
        poll.stop();
        // Let the box finish its layout before looking.
        QTimer::singleShot(50, box, [&, box] {
            look = LookAt(*box);
            QTimer::singleShot(5000, box, [&stuck, box] {
                stuck = true;
                box->done(0);
            });
            Act(*box, action);
        });
    });
    poll.start(10);
    QTimer neverSeen;
    neverSeen.setSingleShot(true);
    QObject::connect(&neverSeen, &QTimer::timeout, [&] {
        if (seen)
            return;
        stuck = true;
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->done(0);
    });
    neverSeen.start(10000);
    show();
    EXPECT_TRUE(seen) << "no box came up";
    EXPECT_FALSE(stuck) << "the box did not close by " << action.Name;
    return look;
}

// The offscreen platform cannot fix a window's size and says so for every
// box; that one line is dropped, every other message goes through.
QtMessageHandler passOn = nullptr;

void DropFixedSizeNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    if (passOn)
        passOn(type, context, message);
}

class QtPromptsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        passOn = qInstallMessageHandler(DropFixedSizeNotice);
        window.setWindowTitle(QStringLiteral("the program's window"));
        window.resize(300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void TearDown() override { qInstallMessageHandler(passOn); }

    bool WindowActiveAgain()
    {
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == &window; }, 2000);
    }

    QWidget window;
    QtPrompts prompts;
};

TEST_F(QtPromptsTest, InfoBoxHasTheExecutableAsTitleNoIconAndOneOkButton)
{
    Look look = WhileUp([&] { prompts.ShowInfo("Anna's birthday (30)"); }, PressReturn);
    EXPECT_EQ(look.Title, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_EQ(look.Icon, QMessageBox::NoIcon);
    EXPECT_EQ(look.Text, QStringLiteral("Anna's birthday (30)"));
    EXPECT_EQ(look.Buttons, QStringList {QStringLiteral("&OK")});
    EXPECT_EQ(look.DefaultButton, QStringLiteral("&OK"));
    EXPECT_EQ(look.EscapeButton, QStringLiteral("&OK"));
    EXPECT_EQ(look.Modality, Qt::ApplicationModal);
}

TEST_F(QtPromptsTest, InfoAndFailureBoxesCloseEveryWay)
{
    for (const Action& action : {PressReturn, PressEnter, PressEscape, CloseWindow}) {
        SCOPED_TRACE(action.Name);
        WhileUp([&] { prompts.ShowInfo("A notice"); }, action);
        WhileUp([&] { prompts.ShowFailure("File not found"); }, action);
    }
}

TEST_F(QtPromptsTest, QuestionBoxAsksWithYesAsDefaultAndNoOnEscape)
{
    Look look = WhileUp([&] { prompts.AskYesNo("Save changes?"); }, PressEscape);
    EXPECT_EQ(look.Title, QStringLiteral("Confirm"));
    EXPECT_EQ(look.Icon, QMessageBox::Question);
    EXPECT_EQ(look.Text, QStringLiteral("Save changes?"));
    EXPECT_EQ(look.Buttons, (QStringList {QStringLiteral("&No"), QStringLiteral("&Yes")}));
    EXPECT_EQ(look.DefaultButton, QStringLiteral("&Yes"));
    EXPECT_EQ(look.EscapeButton, QStringLiteral("&No"));
    EXPECT_EQ(look.Modality, Qt::ApplicationModal);
}

TEST_F(QtPromptsTest, QuestionIsAnsweredYesOnlyByTheYesButton)
{
    struct Case {
        Action Way;
        bool Answer;
    };
    const Case cases[] = {
        {PressReturn, true},
        {PressEnter, true},
        {{Action::Click, 0, QStringLiteral("&Yes"), "a click on Yes"}, true},
        {PressEscape, false},
        {{Action::Click, 0, QStringLiteral("&No"), "a click on No"}, false},
        {CloseWindow, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Way.Name);
        bool answer = !c.Answer;
        WhileUp([&] { answer = prompts.AskYesNo("Save changes?"); }, c.Way);
        EXPECT_EQ(answer, c.Answer);
    }
}

// The save prompt's box: Yes is Enter, and Escape or any close is Cancel, so
// that a reflex key never throws the typing away.
TEST_F(QtPromptsTest, SavePromptAnswersYesNoOrCancel)
{
    Look look = WhileUp([&] { prompts.AskYesNoCancel("Save changes?"); }, PressEscape);
    EXPECT_EQ(look.Title, QStringLiteral("Confirm"));
    EXPECT_EQ(look.Icon, QMessageBox::Question);
    EXPECT_EQ(look.Buttons, (QStringList {QStringLiteral("&No"), QStringLiteral("&Yes"), QStringLiteral("Cancel")}));
    EXPECT_EQ(look.DefaultButton, QStringLiteral("&Yes"));
    EXPECT_EQ(look.EscapeButton, QStringLiteral("Cancel"));
    EXPECT_EQ(look.Modality, Qt::ApplicationModal);

    using Answer = Prompts::Answer;
    struct Case {
        Action Way;
        Answer Given;
    };
    const Case cases[] = {
        {PressReturn, Answer::Yes},
        {{Action::Click, 0, QStringLiteral("&Yes"), "a click on Yes"}, Answer::Yes},
        {{Action::Click, 0, QStringLiteral("&No"), "a click on No"}, Answer::No},
        {PressEscape, Answer::Cancel},
        {{Action::Click, 0, QStringLiteral("Cancel"), "a click on Cancel"}, Answer::Cancel},
        {CloseWindow, Answer::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Way.Name);
        Answer given = Answer::Yes;
        WhileUp([&] { given = prompts.AskYesNoCancel("Save changes?"); }, c.Way);
        EXPECT_EQ(given, c.Given);
    }
}

TEST_F(QtPromptsTest, FailureBoxShowsTheMessageWithAFullStop)
{
    Look look = WhileUp([&] { prompts.ShowFailure("Invalid argument to date encode"); }, PressReturn);
    EXPECT_EQ(look.Title, QStringLiteral("Dayspur"));
    EXPECT_EQ(look.Icon, QMessageBox::Critical);
    EXPECT_EQ(look.Text, QStringLiteral("Invalid argument to date encode."));
    ASSERT_EQ(look.Buttons.size(), 1);
    EXPECT_EQ(look.Buttons.front().remove(QLatin1Char('&')), QStringLiteral("OK"));
    EXPECT_EQ(look.Modality, Qt::ApplicationModal);
}

// Event messages are the user's bytes, Windows-1252 or UTF-8: markup and
// ampersands show as they are, and every character as itself.
TEST_F(QtPromptsTest, EveryBoxShowsItsTextLiterally)
{
    struct Text {
        const char* Name;
        std::string Bytes;
        QString Shown;
    };
    const Text texts[] = {
        {"Windows-1252", "<b>Caf\xe9</b> & <i>10 \x80</i> \x93ok\x94",
         QString::fromUtf8("<b>Caf\u00e9</b> & <i>10 \u20ac</i> \u201cok\u201d")},
        {"UTF-8", "<b>Babcia \xc5\x81ucja</b> & \xe5\xb1\xb1\xe7\x94\xb0 \xd8\xb3\xd8\xa7\xd8\xb1\xd8\xa9 (7)",
         QString::fromUtf8("<b>Babcia \u0141ucja</b> & \u5c71\u7530 \u0633\u0627\u0631\u0629 (7)")},
    };
    struct Case {
        const char* Name;
        std::function<void(QtPrompts&, const std::string&)> Show;
        const char* After;
    };
    const Case cases[] = {
        {"notice", [](QtPrompts& p, const std::string& t) { p.ShowInfo(t); }, ""},
        {"question", [](QtPrompts& p, const std::string& t) { p.AskYesNo(t); }, ""},
        {"failure", [](QtPrompts& p, const std::string& t) { p.ShowFailure(t); }, "."},
    };
    for (const Text& t : texts) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(t.Name) + ", " + c.Name);
            Look look = WhileUp([&] { c.Show(prompts, t.Bytes); }, PressEscape);
            EXPECT_EQ(look.Text.toStdString(), (t.Shown + QLatin1String(c.After)).toStdString());
            EXPECT_EQ(look.Format, Qt::PlainText);
            EXPECT_EQ(look.LabelFormat, Qt::PlainText);
        }
    }
}

// The file dialog starts in the folder of the name it is given, with the
// name's file part in its name box: "*.evt" at first; each filter names its
// patterns once.
TEST_F(QtPromptsTest, FileDialogStartsInTheFolderWithTheNameInItsNameBox)
{
    const QString folder = QDir::tempPath();
    struct Case {
        const char* name;
        std::string start;
        QString nameBox;
        FileDialogRequest request;
        QStringList filters;
    };
    FileDialogRequest open;
    open.Title = "Open Events";
    open.Filter = "Event files (*.evt)|*.evt";
    const Case cases[] = {
        {"the pattern at first",
         (folder + QStringLiteral("/*.evt")).toStdString(),
         QStringLiteral("*.evt"),
         open,
         {QStringLiteral("Event files (*.evt)")}},
        {"the name given last",
         (folder + QStringLiteral("/dates.evt")).toStdString(),
         QStringLiteral("dates.evt"),
         open,
         {QStringLiteral("Event files (*.evt)")}},
        {"the import dialog",
         (folder + QStringLiteral("/*.vcf")).toStdString(),
         QStringLiteral("*.vcf"),
         ImportEventsRequest(),
         {QStringLiteral("Contacts and calendars (*.vcf *.ics *.csv)"), QStringLiteral("All files (*)")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileDialogRequest request = c.request;
        request.StartName = c.start;
        QString shownFolder, shownName;
        QStringList shownFilters;
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || seen)
                return;
            seen = true;
            shownFolder = dialog->directory().absolutePath();
            shownFilters = dialog->nameFilters();
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                shownName = edit->text();
            dialog->reject();
        });
        poll.start(20);
        QTimer::singleShot(10000, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        EXPECT_EQ(prompts.ChooseFile(request), std::nullopt);
        EXPECT_TRUE(seen);
        EXPECT_EQ(shownFolder.toStdString(), QDir(folder).absolutePath().toStdString());
        EXPECT_EQ(shownName.toStdString(), c.nameBox.toStdString());
        EXPECT_EQ(shownFilters.join(QLatin1Char('|')).toStdString(), c.filters.join(QLatin1Char('|')).toStdString());
    }
}

// The save dialogs start with a pattern in the name box ("*.evt", "*.ics").
// Confirmed as it stands, or typed, a pattern filters the folder's list and
// the dialog stays: no file is named after it.
TEST_F(QtPromptsTest, APatternConfirmedFiltersAndTheDialogStays)
{
    TempDir dir;
    struct Case {
        const char* name;
        FileDialogRequest request;
        const char* pattern;
        QString shownFilter;
        const char* typed;
        std::string chosen;
    };
    const Case cases[] = {
        {"the first pattern, untouched", SaveEventsRequest(), "*.evt", QStringLiteral("Event files (*.evt)"), "dates",
         dir.File("dates.evt")},
        {"a pattern of the other filter", ExportEventsRequest(), "*.csv", QStringLiteral("CSV files (*.csv)"),
         "out.csv", dir.File("out.csv")},
        {"a pattern of no filter", ExportEventsRequest(), "b*.ics", QStringLiteral("b*.ics"), "birthdays.ics",
         dir.File("birthdays.ics")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileDialogRequest request = c.request;
        request.StartName = dir.File(c.pattern);
        int shown = 0;
        QString filterShown;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ++shown;
            if (shown == 2) {
                filterShown = dialog->selectedNameFilter();
                edit->setText(QString::fromUtf8(c.typed));
            } else if (shown > 2) {
                dialog->reject();
                return;
            }
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        poll.start(50);
        EXPECT_EQ(prompts.ChooseFile(request), std::optional<std::string>(c.chosen));
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(filterShown.toStdString(), c.shownFilter.toStdString());
    }
}

TEST_F(QtPromptsTest, TheSaveDialogAsksBeforeReplacingAFile)
{
    TempDir dir;
    WriteBytes(dir.File("dates.evt"), "");
    FileDialogRequest request = SaveEventsRequest();
    request.StartName = dir.File("dates.evt");
    // The name is confirmed; the question that comes is answered No, which
    // goes back to the dialog, then Yes.
    QStringList asked;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* question = qobject_cast<QMessageBox*>(modal)) {
            asked << question->text();
            question->button(asked.size() == 1 ? QMessageBox::No : QMessageBox::Yes)->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (asked.size() < 2)
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            else
                dialog->reject();
        }
    });
    poll.start(50);
    EXPECT_EQ(prompts.ChooseFile(request), std::optional<std::string>(dir.File("dates.evt")));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("dates.evt"))) << asked[0].toStdString();
}

TEST_F(QtPromptsTest, LongTextWrapsWithinHalfTheScreenAndTheBoxIsCentred)
{
    std::string text;
    while (text.size() < 480)
        text += "remember the party at the old mill ";
    Look look = WhileUp([&] { prompts.ShowInfo(text); }, PressReturn);
    const int half = look.Area.width() / 2;
    EXPECT_LE(look.Label.width(), half);
    // Lines are filled: a line ends only where the next word would not fit.
    EXPECT_GE(look.Label.width(), half - look.WidestWord - look.LineHeight);
    EXPECT_GE(look.Label.height(), 3 * look.LineHeight) << "the text is not wrapped";
    EXPECT_TRUE(look.Frame.contains(look.Label));
    EXPECT_LE(std::abs(look.Frame.center().x() - look.Area.center().x()), 1);
    EXPECT_LE(std::abs(look.Frame.center().y() - look.Area.center().y()), 1);
}

TEST_F(QtPromptsTest, ShortTextKeepsOneLineInABoxSizedToIt)
{
    Look look = WhileUp([&] { prompts.AskYesNo("Save changes?"); }, PressReturn);
    EXPECT_LT(look.Label.height(), 2 * look.LineHeight);
    EXPECT_GE(look.Label.width(), look.OneLineWidth);
    EXPECT_LT(look.Frame.width(), look.Area.width() / 2);
    EXPECT_LE(std::abs(look.Frame.center().x() - look.Area.center().x()), 1);
    EXPECT_LE(std::abs(look.Frame.center().y() - look.Area.center().y()), 1);
}

// A word longer than a line (a link, a message typed without blanks) breaks
// anywhere: every box keeps to half the screen and shows the whole text, the
// count at its end included.
TEST_F(QtPromptsTest, WordLongerThanALineBreaksAnywhereWithinHalfTheScreen)
{
    const std::string word(255, 'W');
    const std::string link = "https://example.org/" + std::string(200, 'a') + "?q=1&r=2";
    const std::string counted = std::string(240, 'm') + " (17)";
    struct Case {
        const char* Name;
        std::function<void(QtPrompts&)> Show;
        QString Expected;
    };
    const Case cases[] = {
        {"notice of one 255-character word", [&](QtPrompts& p) { p.ShowInfo(word); }, QString::fromStdString(word)},
        {"notice of a long word and its count", [&](QtPrompts& p) { p.ShowInfo(counted); },
         QString::fromStdString(counted)},
        {"notice of a link", [&](QtPrompts& p) { p.ShowInfo(link); }, QString::fromStdString(link)},
        {"question of one long word", [&](QtPrompts& p) { p.AskYesNo(word); }, QString::fromStdString(word)},
        {"failure of one long word", [&](QtPrompts& p) { p.ShowFailure(word); }, QString::fromStdString(word + ".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Look look = WhileUp([&] { c.Show(prompts); }, PressEscape);
        const int half = look.Area.width() / 2;
        EXPECT_GT(look.WidestWord, half) << "the word fits a line anyway";
        EXPECT_LE(look.Frame.width(), half);
        EXPECT_TRUE(look.Area.contains(look.Frame));
        EXPECT_TRUE(look.Frame.contains(look.Label));
        // All of it is there, and all of it fits the label: nothing cut at
        // the side or the bottom.
        EXPECT_EQ(QString(look.Text).remove(QChar(u'\u200b')).toStdString(), c.Expected.toStdString());
        EXPECT_LE(look.TextNeeds.width(), look.Label.width());
        EXPECT_LE(look.TextNeeds.height(), look.Label.height());
        EXPECT_LE(look.HeightForWidth, look.Label.height());
        EXPECT_GE(look.Label.height(), 2 * look.LineHeight) << "the word is not broken";
    }
}

// A control character in a message, a NUL included, shows as "?" in every box,
// as it does on the terminal.
TEST_F(QtPromptsTest, ControlCharactersShowAsQuestionMarks)
{
    const char raw[] = "tab\there, line\nend, nul\0, bell\x07, del\x7f, c1\x81, euro\x80";
    const std::string bytes(raw, sizeof raw - 1);
    const QString shown = QString::fromUtf8("tab?here, line?end, nul?, bell?, del?, c1?, euro€");
    struct Case {
        const char* Name;
        std::function<void(QtPrompts&)> Show;
        QString Expected;
    };
    const Case cases[] = {
        {"notice", [&](QtPrompts& p) { p.ShowInfo(bytes); }, shown},
        {"question", [&](QtPrompts& p) { p.AskYesNo(bytes); }, shown},
        {"failure", [&](QtPrompts& p) { p.ShowFailure(bytes); }, shown + QLatin1Char('.')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Look look = WhileUp([&] { c.Show(prompts); }, PressEscape);
        EXPECT_EQ(look.Text.toStdString(), c.Expected.toStdString());
    }
}

TEST_F(QtPromptsTest, TheWindowActiveBeforeIsActiveAgainAfterEveryBox)
{
    WhileUp([&] { prompts.ShowInfo("A notice"); }, PressReturn);
    EXPECT_TRUE(WindowActiveAgain()) << "after a notice";
    WhileUp([&] { prompts.AskYesNo("Save changes?"); }, PressEscape);
    EXPECT_TRUE(WindowActiveAgain()) << "after a question";
    WhileUp([&] { prompts.ShowFailure("File not found"); }, CloseWindow);
    EXPECT_TRUE(WindowActiveAgain()) << "after a failure";
}

} // namespace
