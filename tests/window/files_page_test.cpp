#include "window/window_fixture.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

TEST_F(WindowTest, FilesAreAddedToTheListOnce)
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
}
