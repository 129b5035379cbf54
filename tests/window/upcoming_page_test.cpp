#include "window/window_fixture.h"

#include "toolkit/exit_edit.h"

#include <QListWidget>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>

class UpcomingPage : public WindowFixture { };

namespace {

std::vector<std::string> LinesOf(const QListWidget* list)
{
    std::vector<std::string> lines;
    for (int row = 0; row < list->count(); ++row)
        lines.push_back(list->item(row)->text().toStdString());
    return lines;
}

// Turns to the Upcoming page with the desktop's key for the page before:
// from the Events page it is the last page, reached round the end.
void ToUpcoming(TForm1& window)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(window.Notebook1->currentIndex(), 3);
}

} // namespace

// The page lists the next 30 days of the listed files and of the table in
// memory, an edit not yet taken over included; a file that cannot be read
// is a line of the list, not a box.
TEST_F(UpcomingPage, UpcomingListsTheTableInMemoryAndTheListedFiles)
{
    const std::string listed = MakeEventFile("listed.evt", {{"listed tomorrow", SerialOfDay(1980, 3, 11)},
                                                            {"listed next month", SerialOfDay(1980, 4, 8)},
                                                            {"listed too late", SerialOfDay(1980, 4, 9)}});
    const std::string damaged = dir.File("damaged.evt");
    WriteBytes(damaged, std::string(100, 'x'));
    const std::string current = MakeEventFile(
        "current.evt", {{"on disk", SerialOfDay(1990, 3, 10)}, {"current tomorrow", SerialOfDay(1996, 3, 11)}});
    WriteSettingsLines({current, "3", "3", "F", "F", "F", listed, current, damaged});
    TForm1& window = Start();
    ASSERT_EQ(prompts.Texts(ScriptedPrompts::Shown::Failure), std::vector<std::string> {"Read beyond end of file"});
    prompts.Clear();
    Focus(window.Edit1);
    window.Edit1->selectAll();
    // A letter that Windows-1252 has no form for, as a keyboard sends it.
    QTest::sendKeyEvent(QTest::Click, window.Edit1, Qt::Key_unknown, QString::fromUtf8("\u0141"), Qt::NoModifier);
    QTest::keyClicks(window.Edit1, "ucja today");
    ToUpcoming(window);
    EXPECT_EQ(window.State().Events[1].Message(), "\xc5\x81ucja today") << "the page change took the edit over";
    EXPECT_EQ(LinesOf(window.UpcomingList1), (std::vector<std::string> {
                                                 damaged + ": Read beyond end of file.",
                                                 "1997-03-10 \u0141ucja today (7)",
                                                 "1997-03-11 listed tomorrow (17)",
                                                 "1997-03-11 current tomorrow (1)",
                                                 "1997-04-08 listed next month (17)",
                                             }));
    EXPECT_TRUE(prompts.Log.empty());
    EXPECT_EQ(QApplication::focusWidget(), window.UpcomingList1)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");

    // Read anew each time the page is shown. A file gone from the list
    // in memory is a failure as well.
    MakeEventFile("listed.evt", {{"listed again", SerialOfDay(1980, 3, 12)}});
    ::unlink(damaged.c_str());
    window.TabSet1->setCurrentIndex(0);
    window.TabSet1->setCurrentIndex(3);
    EXPECT_EQ(LinesOf(window.UpcomingList1), (std::vector<std::string> {
                                                 damaged + ": File not found.",
                                                 "1997-03-10 \u0141ucja today (7)",
                                                 "1997-03-11 current tomorrow (1)",
                                                 "1997-03-12 listed again (17)",
                                             }));
}

// Enter or a double click on a line of the table in memory shows that event
// on the Events page; a line of another file, or of a failure, does nothing.
TEST_F(UpcomingPage, ChoosingALineShowsItsEvent)
{
    const std::string listed = MakeEventFile("listed.evt", {{"listed", SerialOfDay(1980, 3, 11)}});
    const std::string current = MakeEventFile(
        "current.evt",
        {{"far", SerialOfDay(1990, 9, 1)}, {"soon", SerialOfDay(1990, 3, 20)}, {"sooner", SerialOfDay(1990, 3, 12)}});
    WriteSettingsLines({current, "3", "3", "F", "F", "F", listed, current});
    TForm1& window = Start();
    ToUpcoming(window);
    ASSERT_EQ(LinesOf(window.UpcomingList1),
              (std::vector<std::string> {"1997-03-11 listed (17)", "1997-03-12 sooner (7)", "1997-03-20 soon (7)"}));
    QListWidget* list = window.UpcomingList1;

    // The first line is another file's: Enter leaves the page as it is.
    ASSERT_EQ(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(window.Notebook1->currentIndex(), 3);

    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(window.Notebook1->currentIndex(), 0);
    EXPECT_EQ(window.TabSet1->currentIndex(), 0);
    EXPECT_EQ(window.State().CurEvent, 3);
    EXPECT_EQ(window.Edit1->text().toStdString(), "sooner");
    EXPECT_EQ(Caption(), "Dayspur - 3 of 3 - current.evt");

    ToUpcoming(window);
    list->scrollToItem(list->item(2));
    const QRect line = list->visualItemRect(list->item(2));
    // A double click as the platform sends it: the first click, then the
    // second as a double click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
    EXPECT_EQ(window.Notebook1->currentIndex(), 0);
    EXPECT_EQ(window.State().CurEvent, 2);
    EXPECT_EQ(window.Edit1->text().toStdString(), "soon");
    EXPECT_TRUE(prompts.Log.empty());
    EXPECT_FALSE(window.State().Modified);
}

// The window keeps its size: the list fills the page, and a long list
// scrolls.
TEST_F(UpcomingPage, ALongListScrollsInThePage)
{
    std::vector<EventEntry> events;
    for (int day = 11; day <= 31; ++day)
        events.push_back({"day " + std::to_string(day), SerialOfDay(1990, 3, day)});
    const std::string current = MakeEventFile("current.evt", events);
    WriteSettingsLines({current, "3", "3", "F", "F", "F", current});
    TForm1& window = Start();
    const QSize size = window.size();
    ToUpcoming(window);
    EXPECT_EQ(window.UpcomingList1->count(), 21);
    EXPECT_EQ(window.size(), size);
    EXPECT_EQ(window.UpcomingList1->geometry(), QRect(0, 0, 497, 47));
    EXPECT_TRUE(window.UpcomingList1->verticalScrollBar()->isVisible());
    EXPECT_GT(window.UpcomingList1->verticalScrollBar()->maximum(), 0);
    QTest::keyClick(window.UpcomingList1, Qt::Key_End);
    EXPECT_EQ(window.UpcomingList1->currentRow(), 20);
    EXPECT_EQ(window.UpcomingList1->verticalScrollBar()->value(), window.UpcomingList1->verticalScrollBar()->maximum());
}

// Only listed files are reminded, so only they are on the page: a current
// file that is not listed gets a note instead of its lines. The page shown
// is made again when Open, Delete, Import or New changes the table.
TEST_F(UpcomingPage, OnlyListedFilesAndThePageFollowsTheTable)
{
    const std::string listed = MakeEventFile(
        "listed.evt", {{"listed tomorrow", SerialOfDay(1980, 3, 11)}, {"listed later", SerialOfDay(1980, 3, 20)}});
    const std::string current = MakeEventFile("current.evt", {{"current tomorrow", SerialOfDay(1996, 3, 11)}});
    WriteBytes(dir.File("contacts.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kim\r\nBDAY:--03-12\r\nEND:VCARD\r\n");
    WriteSettingsLines({current, "3", "3", "F", "F", "F", listed});
    TForm1& window = Start();
    ToUpcoming(window);
    EXPECT_EQ(LinesOf(window.UpcomingList1),
              (std::vector<std::string> {"current.evt is not on Files to Test: its events are not reminded.",
                                         "1997-03-11 listed tomorrow (17)", "1997-03-20 listed later (17)"}));
    EXPECT_EQ(window.UpcomingList1->currentRow(), 1) << "the note is never the chosen line";

    prompts.Files = {listed};
    window.Open1->trigger();
    ASSERT_EQ(window.Notebook1->currentIndex(), 3);
    EXPECT_EQ(LinesOf(window.UpcomingList1),
              (std::vector<std::string> {"1997-03-11 listed tomorrow (17)", "1997-03-20 listed later (17)"}));

    prompts.Answers = {true};
    window.Delete1->trigger();
    EXPECT_EQ(LinesOf(window.UpcomingList1), (std::vector<std::string> {"1997-03-20 listed later (17)"}));

    prompts.Files = {dir.File("contacts.vcf")};
    window.Import1->trigger();
    EXPECT_EQ(LinesOf(window.UpcomingList1),
              (std::vector<std::string> {"1997-03-12 Birthday of Kim", "1997-03-20 listed later (17)"}));

    // No to the save prompt: the file on disk is the one listed.
    prompts.Answers = {false};
    window.New1->trigger();
    EXPECT_EQ(LinesOf(window.UpcomingList1),
              (std::vector<std::string> {"This event list is not saved: its events are not reminded.",
                                         "1997-03-11 listed tomorrow (17)", "1997-03-20 listed later (17)"}));
    EXPECT_EQ(prompts.Infos(), (std::vector<std::string> {"Imported 1 event(s); 0 skipped."}));
}

// Saving gives the table a file, and Yes to the first save's question puts
// it on Files to Test: the page shown says so at once, not at its next
// showing.
TEST_F(UpcomingPage, TheNoteFollowsASave)
{
    WriteSettingsLines({"", "3", "3", "F", "F", "T"});
    TForm1& window = Start();
    ToUpcoming(window);
    ASSERT_EQ(LinesOf(window.UpcomingList1).front(), "This event list is not saved: its events are not reminded.");

    prompts.Files = {dir.File("listed.evt")};
    prompts.Answers = {true};
    window.SaveAs1->trigger();
    ASSERT_EQ(window.Notebook1->currentIndex(), 3);
    EXPECT_EQ(LinesOf(window.UpcomingList1), (std::vector<std::string> {"1997-03-10 An event happens (0)"}));

    // The question comes once in a run.
    prompts.Files = {dir.File("other.evt")};
    window.SaveAs1->trigger();
    EXPECT_EQ(LinesOf(window.UpcomingList1),
              (std::vector<std::string> {"other.evt is not on Files to Test: its events are not reminded.",
                                         "1997-03-10 An event happens (0)"}));
}

// The note names the file, whose name may be long (and the note's words are
// longer in other languages): it is read whole, on as many lines as it needs
// within the page, never cut off at the page's edge.
TEST_F(UpcomingPage, ALongNoteIsReadWhole)
{
    const std::string current
        = MakeEventFile("the-birthdays-of-the-whole-family.evt", {{"tomorrow", SerialOfDay(1990, 3, 11)}});
    WriteSettingsLines({current, "3", "3", "F", "F", "F"});
    TForm1& window = Start();
    ToUpcoming(window);
    QListWidget* list = window.UpcomingList1;
    ASSERT_EQ(list->count(), 1);
    QListWidgetItem* note = list->item(0);
    const QFontMetrics metrics(note->font());
    ASSERT_GT(metrics.horizontalAdvance(note->text()), list->viewport()->width());
    const QRect shown = list->visualItemRect(note);
    EXPECT_LE(shown.right(), list->viewport()->width());
    EXPECT_GE(shown.height(), 2 * metrics.lineSpacing());
}

// Add (F3) works on every page and puts a new event on today into the
// table: the page shown lists it at once.
TEST_F(UpcomingPage, AnEventAddedIsListedAtOnce)
{
    const std::string current = MakeEventFile("current.evt", {{"tomorrow", SerialOfDay(1990, 3, 11)}});
    WriteSettingsLines({current, "3", "3", "F", "F", "F", current});
    TForm1& window = Start();
    ToUpcoming(window);
    window.Add1->trigger();
    ASSERT_EQ(window.Notebook1->currentIndex(), 3);
    EXPECT_EQ(LinesOf(window.UpcomingList1),
              (std::vector<std::string> {"1997-03-10 An event happens (0)", "1997-03-11 tomorrow (7)"}));
}
