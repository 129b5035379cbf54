// The names the dialogs give the program: Open, Save As and Add... all take
// theirs through FileDialog, which refuses a name that the settings file
// could not keep as one line, and never cuts or keeps one.
#include "toolkit/file_dialog.h"

#include "support/scripted_prompts.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

TEST(FileDialog, NamesThatWouldBreakTheSettingsFileAreRefused)
{
    TempDir dir;
    const std::string existing = dir.File("dates.evt");
    WriteBytes(existing, "");
    struct Case {
        const char* name;
        std::string chosen;
        const char* failure;
        std::string kept;
    };
    const Case cases[] = {
        {"a plain name gets the extension", dir.File("plain"), "no failure", dir.File("plain.evt")},
        {"an empty name is no choice", "", "no failure", ""},
        {"a CR", dir.File("a\rb.evt"), "Invalid filename", ""},
        {"an LF", dir.File("a\nb.evt"), "Invalid filename", ""},
        {"a CR LF at the end", dir.File("a.evt\r\n"), "Invalid filename", ""},
        {"a Ctrl-Z", dir.File("a\x1a.evt"), "Invalid filename", ""},
        {"an LF in a folder's name", dir.File("x\ny/a.evt"), "Invalid filename", ""},
        {"255 bytes with the extension", "/" + std::string(250, 'n'), "no failure",
         "/" + std::string(250, 'n') + ".evt"},
        {"256 bytes with the extension", "/" + std::string(251, 'n'), "Invalid filename", ""},
    };
    for (FileDialogRequest request : {OpenEventsRequest(), SaveEventsRequest()}) {
        SCOPED_TRACE(request.Title);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            FileDialog dialog(request);
            ScriptedPrompts prompts;
            prompts.Files = {existing, c.chosen};
            ASSERT_TRUE(dialog.Execute(prompts));
            bool accepted = false;
            EXPECT_EQ(FailureOf([&] { accepted = dialog.Execute(prompts); }), c.failure);
            EXPECT_EQ(dialog.FileName(), c.kept.empty() ? existing : c.kept) << "a refused name is not kept";
            EXPECT_EQ(accepted, c.kept != "");
        }
    }
}
