#include "settings/settings.h"

#include "host/failure.h"
#include "host/file_io.h"
#include "host/paths.h"
#include "host/text.h"
#include "host/translate.h"
#include "places/settings_path.h"

#include <algorithm>

namespace {

// Lines as the reader sees them: a CR ends a line and an LF right after it
// belongs to that end; Ctrl-Z ends the data; only 255 bytes of a line count.
// The file is read in pieces and the rest of a long line is passed over, so
// a file of any size takes no more memory than one piece.
class LineReader {
public:
    explicit LineReader(const std::string& path) : file_(path) { }
    LineReader(const std::string& path, const struct stat& found) : file_(path, found) { }

    bool Ended() { return Peek() < 0; }

    std::string Next()
    {
        std::string line;
        while (Peek() >= 0) {
            const char* begin = piece_ + at_;
            const char* end = piece_ + size_;
            const char* stop = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\x1a'; });
            const auto length = static_cast<std::size_t>(stop - begin);
            line.append(begin, std::min(length, MaxStringLength - line.size()));
            at_ += length;
            if (stop != end)
                break;
        }
        if (Peek() == '\r') {
            ++at_;
            if (Peek() == '\n')
                ++at_;
        }
        return line;
    }

    void Close() { file_.Close(); }

private:
    // The next byte, or -1 at the end of the data.
    int Peek()
    {
        if (at_ == size_ && !ended_) {
            // A read that came back short met the end of the file, so it is
            // not asked again.
            ended_ = last_;
            if (!ended_) {
                size_ = file_.Read(piece_, sizeof piece_);
                at_ = 0;
                last_ = size_ < sizeof piece_;
                ended_ = size_ == 0;
            }
        }
        if (ended_)
            return -1;
        if (piece_[at_] == '\x1a') {
            // Nothing after a Ctrl-Z counts, so nothing more is read.
            ended_ = true;
            return -1;
        }
        return static_cast<unsigned char>(piece_[at_]);
    }

    ReadOnlyFile file_;
    char piece_[4096];
    std::size_t at_ = 0, size_ = 0;
    bool ended_ = false, last_ = false;
};

std::int8_t DayCount(const std::string& line)
{
    auto value = ParseIntegerText(line);
    if (!value)
        throw Failure(Filled(Tr("'%s' is not a valid integer value"), {line}));
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(*value & 0xFF));
}

} // namespace

Settings DefaultSettings()
{
    Settings settings;
    settings.SameDayOn = true;
    settings.BeforeDays = 3;
    settings.AfterDays = 3;
    return settings;
}

namespace {

void ReadLines(LineReader& lines, Settings& settings, ListedFiles listed)
{
    settings.EventFileName = lines.Next();
    settings.BeforeDays = DayCount(lines.Next());
    settings.AfterDays = DayCount(lines.Next());
    settings.BeforeOn = lines.Next() == "T";
    settings.AfterOn = lines.Next() == "T";
    settings.SameDayOn = lines.Next() == "T";
    while (!lines.Ended()) {
        std::string name = lines.Next();
        if (listed == ListedFiles::AsListed || ListedFileFound(name))
            settings.FilesToTest.push_back(name);
    }
    lines.Close();
    if (!FileFound(settings.EventFileName))
        settings.EventFileName.clear();
}

} // namespace

void ReadSettings(const std::string& path, Settings& settings, ListedFiles listed)
{
    LineReader lines(path);
    ReadLines(lines, settings, listed);
}

void ReadSettings(const std::string& path, const struct stat& found, Settings& settings, ListedFiles listed)
{
    LineReader lines(path, found);
    ReadLines(lines, settings, listed);
}

std::string EncodeSettings(const Settings& settings)
{
    std::string text;
    auto line = [&text](const std::string& item) {
        text += item;
        text += "\r\n";
    };
    auto flag = [](bool on) { return std::string(on ? "T" : "F"); };
    line(settings.EventFileName);
    line(std::to_string(settings.BeforeDays));
    line(std::to_string(settings.AfterDays));
    line(flag(settings.BeforeOn));
    line(flag(settings.AfterOn));
    line(flag(settings.SameDayOn));
    for (const std::string& name : settings.FilesToTest)
        line(name);
    return text;
}

void WriteSettings(const std::string& path, const Settings& settings)
{
    MakeSettingsFolder(path);
    ReplaceFile(path, EncodeSettings(settings));
}
