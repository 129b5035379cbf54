#include "window/window_fixture.h"

#include "toolkit/exit_edit.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>

#include <sys/stat.h>

class FilesPage : public WindowFixture { };

TEST_F(FilesPage, FilesAreAddedToTheListOnce)
{
    std::string first = MakeEventFile("first.evt", {});
    std::string upper = MakeEventFile("FIRST.evt", {});
    TForm1& window = Start();
    window.TabSet1->setCurrentIndex(2);
    prompts.Files = {first, first, upper};
    QTest::mouseClick(window.FileAddButton, Qt::LeftButton);
    QTest::mouseClick(window.FileAddButton, Qt::LeftButton);
    QTest::mouseClick(window.FileAddButton, Qt::LeftButton);
    EXPECT_EQ(prompts.Infos(), std::vector<std::string> {"That file is already on the list."});
    EXPECT_EQ(window.State().Settings.FilesToTest, (std::vector<std::string> {first, upper}));
    EXPECT_EQ(window.Memo1->toPlainText().toStdString(), first + "\n" + upper);
    EXPECT_EQ(window.State().Settings.EventFileName, "");
    EXPECT_FALSE(window.State().Modified);
    ASSERT_EQ(prompts.Requests.size(), 3u);
    EXPECT_EQ(prompts.Requests[0].Title, "Open Events");
    EXPECT_EQ(prompts.Requests[1].StartName, first) << "the dialog starts from its last choice";
    EXPECT_EQ(prompts.Requests[0].Filter, "Event files (*.evt)|*.evt|Contacts (*.vcf)|*.vcf");
}

namespace {

// Settings whose list holds these files; each must exist, since a listed
// file that is gone leaves the list at the start.
std::string SettingsWithList(const std::vector<std::string>& files)
{
    std::string text = "\r\n3\r\n3\r\nF\r\nF\r\nT\r\n";
    for (const std::string& file : files)
        text += file + "\r\n";
    return text;
}

} // namespace

// The line under the text cursor leaves the list, as shown and as written at
// close; duplicates are told apart by their place.
TEST_F(FilesPage, DeleteKeyTakesTheLineUnderTheCursorOffTheList)
{
    const std::string a = MakeEventFile("a.evt", {});
    const std::string b = MakeEventFile("b.evt", {});
    const std::string c = MakeEventFile("c.evt", {});
    struct Case {
        const char* name;
        std::vector<std::string> listed;
        int down;    // Down presses from the first line
        bool atEnd;  // the cursor at the end of its line rather than the start
        int deletes; // Delete presses
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"the first line", {a, b, c}, 0, false, 1, {b, c}},
        {"the middle line, cursor at its end", {a, b, c}, 1, true, 1, {a, c}},
        {"the last line", {a, b, c}, 2, false, 1, {a, b}},
        {"Delete again takes the line that moved up", {a, b, c}, 1, false, 2, {a}},
        {"the last line twice: the cursor stays on the new last line", {a, b, c}, 2, true, 2, {a}},
        {"the only line", {a}, 0, false, 1, {}},
        {"an empty list stays empty", {}, 0, false, 1, {}},
        {"of two equal lines, the second", {a, b, a}, 2, false, 1, {a, b}},
        {"of two equal lines, the first", {a, b, a}, 0, true, 1, {b, a}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        WriteBytes(SettingsFile(), SettingsWithList(k.listed));
        TForm1& window = Start();
        window.TabSet1->setCurrentIndex(2);
        Focus(window.Memo1);
        ASSERT_EQ(QApplication::focusWidget(), window.Memo1);
        for (int i = 0; i < k.down; ++i)
            QTest::keyClick(window.Memo1, Qt::Key_Down);
        if (k.atEnd)
            QTest::keyClick(window.Memo1, Qt::Key_End);
        for (int i = 0; i < k.deletes; ++i)
            QTest::keyClick(window.Memo1, Qt::Key_Delete);

        std::string shown;
        for (const std::string& file : k.left)
            shown += (shown.empty() ? "" : "\n") + file;
        EXPECT_EQ(window.Memo1->toPlainText().toStdString(), shown);
        EXPECT_TRUE(prompts.Log.empty()) << "no question: Add... puts a line back";
        EXPECT_FALSE(window.State().Modified);
        ASSERT_TRUE(CloseWindow());
        EXPECT_EQ(ReadBytes(SettingsFile()), SettingsWithList(k.left));
        form.reset();
    }
}

TEST_F(FilesPage, ListKeepsItsTextAgainstTypingAndDeleteElsewhere)
{
    const std::string a = MakeEventFile("a.evt", {});
    const std::string b = MakeEventFile("b.evt", {});
    WriteBytes(SettingsFile(), SettingsWithList({a, b}));
    TForm1& window = Start();
    const QString listed = window.Memo1->toPlainText();

    // Delete on the Events page edits the message, not the list.
    Focus(window.Edit1);
    QTest::keyClick(window.Edit1, Qt::Key_Home);
    QTest::keyClick(window.Edit1, Qt::Key_Delete);
    EXPECT_EQ(window.Edit1->text(), "n event happens");
    window.TabSet1->setCurrentIndex(2);
    Focus(window.FileAddButton);
    QTest::keyClick(window.FileAddButton, Qt::Key_Delete);
    EXPECT_EQ(window.Memo1->toPlainText(), listed) << "Delete counts only while the list has the focus";

    Focus(window.Memo1);
    QTest::keyClicks(window.Memo1, "x");
    QTest::keyClick(window.Memo1, Qt::Key_Backspace);
    QTest::keyClick(window.Memo1, Qt::Key_Return);
    EXPECT_TRUE(window.Memo1->isReadOnly());
    EXPECT_EQ(window.Memo1->toPlainText(), listed);
    EXPECT_EQ(window.State().Settings.FilesToTest, (std::vector<std::string> {a, b}));

    // Add... puts a removed line back, at the end.
    QTest::keyClick(window.Memo1, Qt::Key_Delete);
    prompts.Files = {a};
    QTest::mouseClick(window.FileAddButton, Qt::LeftButton);
    EXPECT_EQ(window.Memo1->toPlainText().toStdString(), b + "\n" + a);
}

// The list's context menu keeps the read-only field's own items and adds
// Remove from list, which takes off the line that was right-clicked.
TEST_F(FilesPage, ContextMenuRemovesTheLineClicked)
{
    const std::string a = MakeEventFile("a.evt", {});
    const std::string b = MakeEventFile("b.evt", {});
    const std::string c = MakeEventFile("c.evt", {});
    WriteBytes(SettingsFile(), SettingsWithList({a, b, c}));
    TForm1& window = Start();
    window.TabSet1->setCurrentIndex(2);
    Focus(window.Memo1);

    auto openMenu = [&](int line) -> QMenu* {
        QTextBlock block = window.Memo1->document()->findBlockByNumber(line);
        QRect place = window.Memo1->cursorRect(QTextCursor(block));
        QPoint point(place.left() + 20, place.center().y());
        // A right press, and the context menu request the window system
        // makes of it.
        QWidget* viewport = window.Memo1->viewport();
        QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, point);
        QContextMenuEvent request(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
        QApplication::sendEvent(viewport, &request);
        QApplication::processEvents();
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    };
    auto texts = [](QMenu* menu) {
        std::vector<std::string> items;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                items.push_back(action->text().section(QLatin1Char('\t'), 0, 0).toStdString());
        return items;
    };
    auto item = [](QMenu* menu, const char* text) -> QAction* {
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QLatin1String(text)))
                return action;
        return nullptr;
    };

    QMenu* menu = openMenu(1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(texts(menu),
              (std::vector<std::string> {"&Copy", "Select All", "Add &folder of contacts...", "&Remove from list"}));
    ASSERT_NE(item(menu, "&Remove"), nullptr);
    EXPECT_EQ(item(menu, "&Remove")->shortcut(), QKeySequence(Qt::Key_Delete));
    item(menu, "&Remove")->trigger();
    menu->close();
    QApplication::processEvents();
    EXPECT_EQ(window.Memo1->toPlainText().toStdString(), a + "\n" + c) << "the clicked line went, not the cursor's";

    // Right-clicking into a selection keeps it, so Copy still copies it. The
    // cursor now stands on the line that moved up.
    QTest::keyClick(window.Memo1, Qt::Key_Home);
    QTest::keyClick(window.Memo1, Qt::Key_End, Qt::ShiftModifier);
    menu = openMenu(1);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(window.Memo1->textCursor().hasSelection());
    ASSERT_NE(item(menu, "&Copy"), nullptr);
    EXPECT_TRUE(item(menu, "&Copy")->isEnabled());
    menu->close();
    QApplication::processEvents();

    ASSERT_TRUE(CloseWindow());
    EXPECT_EQ(ReadBytes(SettingsFile()), SettingsWithList({a, c}));
}

// A file name may hold a line break; it is still one line of the list, and
// the cursor on either of its rows takes that whole name off.
TEST_F(FilesPage, NameWithALineBreakIsOneLineOfTheList)
{
    const std::string a = MakeEventFile("a.evt", {});
    const std::string broken = MakeEventFile("two\nrows.evt", {});
    const std::string c = MakeEventFile("c.evt", {});
    struct Case {
        const char* name;
        int down;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"the name's first row", 1, {a, c}},
        {"the name's second row", 2, {a, c}},
        {"the row after the name", 3, {a, broken}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Add... refuses such a name, but a settings file edited by hand can
        // list one: only a CR ends a line there.
        WriteBytes(SettingsFile(), SettingsWithList({a, broken, c}));
        TForm1& window = Start();
        window.TabSet1->setCurrentIndex(2);
        ASSERT_EQ(window.State().Settings.FilesToTest, (std::vector<std::string> {a, broken, c}));
        Focus(window.Memo1);
        for (int i = 0; i < k.down; ++i)
            QTest::keyClick(window.Memo1, Qt::Key_Down);
        QTest::keyClick(window.Memo1, Qt::Key_Delete);
        EXPECT_EQ(window.State().Settings.FilesToTest, k.left);
        form.reset();
    }
}

// Contacts join the list too: a vCard file through Add..., a folder of them
// through the list's menu, each once; Open still offers event files only.
TEST_F(FilesPage, ContactFilesAndFoldersAreAddedToTheListOnce)
{
    const std::string card = dir.File("friends.vcf");
    WriteBytes(card, "BEGIN:VCARD\r\nFN:Ann\r\nBDAY:19900310\r\nEND:VCARD\r\n");
    const std::string folder = dir.File("contacts");
    ::mkdir(folder.c_str(), 0700);
    TForm1& window = Start();
    window.TabSet1->setCurrentIndex(2);
    prompts.Files = {card, folder, folder};
    QTest::mouseClick(window.FileAddButton, Qt::LeftButton);
    window.AddFolder1->trigger();
    window.AddFolder1->trigger();
    EXPECT_EQ(prompts.Infos(), std::vector<std::string> {"That folder is already on the list."});
    EXPECT_EQ(window.State().Settings.FilesToTest, (std::vector<std::string> {card, folder}));
    ASSERT_EQ(prompts.Requests.size(), 3u);
    EXPECT_EQ(prompts.Requests[1].Title, "Add Folder of Contacts");
    EXPECT_TRUE(prompts.Requests[1].Folder);
    EXPECT_FALSE(prompts.Requests[0].Folder);

    // A calendar or CSV file typed in the dialog is neither an event file
    // nor contacts: listed, it would fail at every start.
    const std::string calendar = dir.File("calendar.ics");
    WriteBytes(calendar, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    prompts.Files = {calendar};
    QTest::mouseClick(window.FileAddButton, Qt::LeftButton);
    EXPECT_EQ(prompts.Failures(), std::vector<std::string> {"Invalid file format"});
    EXPECT_EQ(window.State().Settings.FilesToTest, (std::vector<std::string> {card, folder}));

    prompts.Files = {};
    window.Open1->trigger();
    ASSERT_EQ(prompts.Requests.size(), 5u);
    EXPECT_EQ(prompts.Requests[4].Filter, "Event files (*.evt)|*.evt");
    ASSERT_TRUE(CloseWindow());
    EXPECT_EQ(ReadBytes(SettingsFile()), SettingsWithList({card, folder}));
}
