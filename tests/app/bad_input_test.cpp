// Bad input through the real program: "dayspur test" in a terminal, from a
// folder that holds its own copy and its own settings file, with special
// files, huge files and control bytes where names and lines should be. Each
// run ends (a watchdog stops one that does not), says what the failure is,
// and writes no raw control byte to either stream.
#include "support/program_run.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// The first control byte of a stream, other than a line end, as a text; ""
// when there is none. UTF-8 is read for the C1 range (U+0080 to U+009F).
std::string FirstControlByte(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80
                  && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F || c1)
            return "byte " + std::to_string(byte) + " at " + std::to_string(i);
    }
    return "";
}

class BadInput : public ProgramFixture {
protected:
    // The settings lines with CR LF ends: the current file, both windows 3
    // days, all three kinds of reminder on, then the listed files.
    void SettingsOf(const std::string& current, const std::vector<std::string>& listed,
                    const std::string& windows = "3\r\n3")
    {
        std::string text = current + "\r\n" + windows + "\r\nT\r\nT\r\nT\r\n";
        for (const std::string& name : listed)
            text += name + "\r\n";
        WriteBytes(Settings(), text);
    }

    // Runs "dayspur test" on 10 March 1997 with no display; a run that hangs
    // is stopped by the time limit. The run may not take more than 64 MB of
    // data either, a tenth of what a reader that keeps a whole 100 MB file
    // would need.
    ProgramRun Start() const { return ProgramFixture::Start("test", {.DataLimitMb = 64}); }
};

// Every line of standard error is one of the messages, with a full stop; a
// line may name the file in front of it ("PATH: Message.").
void ExpectMessages(const std::string& err, const std::vector<std::string>& messages)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < err.size();) {
        std::size_t end = err.find('\n', at);
        lines.push_back(err.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? err.size() : end + 1;
    }
    ASSERT_EQ(lines.size(), messages.size()) << err;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string wanted = messages[i] + ".";
        const std::string& line = lines[i];
        bool matches = line == wanted
                       || (line.size() > wanted.size() + 2
                           && line.compare(line.size() - wanted.size() - 2, std::string::npos, ": " + wanted) == 0);
        EXPECT_TRUE(matches) << "line: " << line << "\nwanted: " << wanted;
    }
}

} // namespace

TEST_F(BadInput, SpecialAndHugeFilesEndPromptlyWithTheirMessages)
{
    const std::string due = EventFile("due.evt", {{"due", SerialOfDay(1990, 3, 10)}});
    const std::string fifo = dir.File("fifo.evt");
    ::mkfifo(fifo.c_str(), 0666);
    // A writer that never writes keeps a blocking read waiting for ever.
    int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ::mkdir(dir.File("folder.evt").c_str(), 0755);
    ::symlink("loop-b.evt", dir.File("loop-a.evt").c_str());
    ::symlink("loop-a.evt", dir.File("loop-b.evt").c_str());
    int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    dir.File("socket.evt").copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    // A file whose path has 300 bytes: its line is cut at 255 and names
    // nothing.
    std::string deep = dir.Path();
    while (deep.size() < 300 - 60)
        deep += "/" + std::string(50, 'd');
    std::filesystem::create_directories(deep);
    const std::string longPath = deep + "/" + std::string(300 - deep.size() - 5, 'n') + ".evt";
    ASSERT_EQ(longPath.size(), 300u);
    std::filesystem::copy_file(due, longPath);

    // 10 MB of random bytes: its first 400 records load and are tested.
    std::mt19937 random(1997);
    std::string noise(10 << 20, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random());
    WriteBytes(dir.File("noise.evt"), noise);

    struct Case {
        const char* name;
        std::function<void()> arrange;
        int status;
        std::string out;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"a FIFO as the settings file", [&] { ::mkfifo(Settings().c_str(), 0666); }, 0, "", {}},
        {"a FIFO as the current file and listed",
         [&] {
             SettingsOf(fifo, {fifo, due});
         },
         0,
         "due (7)\n",
         {}},
        {"devices listed",
         [&] {
             SettingsOf("/dev/zero", {"/dev/zero", "/dev/null", "/dev/tty", due});
         },
         0,
         "due (7)\n",
         {}},
        {"a folder, a socket and a loop of links listed",
         [&] {
             SettingsOf(dir.File("folder.evt"),
                        {dir.File("folder.evt"), dir.File("socket.evt"), dir.File("loop-a.evt"), due});
         },
         0,
         "due (7)\n",
         {}},
        {"a 300-byte path listed",
         [&] {
             SettingsOf(longPath, {longPath, due});
         },
         0,
         "due (7)\n",
         {}},
        {"10 MB of random records listed",
         [&] {
             SettingsOf("", {dir.File("noise.evt"), due});
         },
         0,
         "",
         {}},
        {"a 10 MB line as the current file",
         [&] { SettingsOf(std::string(10 << 20, 'a'), {due}); },
         0,
         "due (7)\n",
         {}},
        {"a 10 MB line of digits as a window",
         [&] { SettingsOf("", {due}, std::string(10 << 20, '7') + "\r\n3"); },
         1,
         "",
         {"'" + std::string(255, '7') + "' is not a valid integer value"}},
        {"a 100 MB settings file of one line",
         [&] {
             WriteBytes(Settings(), "");
             ASSERT_EQ(::truncate(Settings().c_str(), 100 << 20), 0);
         },
         1,
         "",
         {"'' is not a valid integer value"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Settings());
        c.arrange();
        ProgramRun run = Start();
        ASSERT_FALSE(run.TimedOut) << "the program did not end";
        EXPECT_EQ(run.Status, c.status) << run.Err;
        if (std::string(c.name) != "10 MB of random records listed")
            EXPECT_EQ(run.Out, c.out);
        else
            EXPECT_TRUE(run.Out.ends_with("due (7)\n")) << "the next listed file is still tested";
        ExpectMessages(run.Err, c.messages);
        EXPECT_EQ(FirstControlByte(run.Out), "");
        EXPECT_EQ(FirstControlByte(run.Err), "");
    }
    ::close(writer);
    ::close(listener);
}

TEST_F(BadInput, ControlBytesInLinesAndMessagesAreShownAsQuestionMarks)
{
    using namespace std::string_literals;
    const std::string marked = EventFile("marked.evt", {{"a\0b\x1b[31mc\r\n\x7f\x9d\x80"s, SerialOfDay(1990, 3, 10)}});
    struct Case {
        const char* name;
        std::string windows;
        int status;
        std::string out;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"control bytes in a reminder", "3\r\n3", 0, "a?b?[31mc????\u20ac (7)\n", {}},
        {"a NUL in a window line", "3\0x\r\n3"s, 1, "", {"'3?x' is not a valid integer value"}},
        {"terminal escapes in a window line",
         "\x1b[2J\x1b]0;title\x07\r\n3",
         1,
         "",
         {"'?[2J?]0;title?' is not a valid integer value"}},
        {"C1 controls, DEL and an LF in a window line",
         "3\r\n\x9d\x7f\n\x81",
         1,
         "",
         {"'" + std::string(4, '?') + "' is not a valid integer value"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsOf("", {marked}, c.windows);
        ProgramRun run = Start();
        ASSERT_FALSE(run.TimedOut) << "the program did not end";
        EXPECT_EQ(run.Status, c.status) << run.Err;
        EXPECT_EQ(run.Out, c.out);
        ExpectMessages(run.Err, c.messages);
        EXPECT_EQ(FirstControlByte(run.Out), "");
        EXPECT_EQ(FirstControlByte(run.Err), "");
    }
}
