/*
 * Reads and writes the settings as text lines in one fixed order: event file, days before, days
 * after, three switches, then the files to test. LineReader splits the bytes, ReadSettings assigns
 * each value by its position, and EncodeSettings must emit the same order for a saved file to read
 * back.
 */
#include "startup/settings.h"

#include "host/failure.h"
#include "host/file_io.h"
#include "host/paths.h"
#include "host/text.h"
#include "startup/settings_path.h"

#include <limits>

namespace {

// Lines as the reader sees them: a CR ends a line and an LF right after it
// belongs to that end; Ctrl-Z ends the data; only 255 bytes of a line count.
class LineReader {
public:
    explicit LineReader(const std::string& bytes)
        : data_(bytes.substr(0, bytes.find('\x1a'))) {}

    bool Ended() const { return p_ >= data_.size(); }

    // At the end of the data this returns an empty line and does not move, so a switch missing
    // from a short file reads as off.
    std::string Next()
    {
        // Only a CR is searched for, so an LF without one stays inside the line.
        std::size_t end = data_.find('\r', p_);
        if (end == std::string::npos)
            end = data_.size();
        std::string line = CutToLimit(std::string_view(data_).substr(p_, end - p_));
        p_ = end;
        if (p_ < data_.size()) {
            ++p_;
            if (p_ < data_.size() && data_[p_] == '\n')
                ++p_;
        }
        return line;
    }

private:
    std::string data_;
    std::size_t p_ = 0;
};

std::int8_t DayCount(const std::string& line)
{
    auto value = ParseIntegerText(line);
    if (!value)
        throw Failure("'" + line + "' is not a valid integer value");
    // Only the low eight bits are kept, as a signed value: 300 becomes 44 and 200 becomes -56.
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

// Values are stored as they are read, so a bad third line throws with the first two already
// changed. Files are appended to whatever FilesToTest holds.
void ReadSettings(const std::string& path, Settings& settings)
{
    LineReader lines(ReadFileBytes(path, false, std::numeric_limits<std::size_t>::max()));
    settings.EventFileName = lines.Next();
    settings.BeforeDays = DayCount(lines.Next());
    settings.AfterDays = DayCount(lines.Next());
    settings.BeforeOn = lines.Next() == "T";
    settings.AfterOn = lines.Next() == "T";
    settings.SameDayOn = lines.Next() == "T";
    while (!lines.Ended()) {
        std::string name = lines.Next();
        if (FileFound(name))
            settings.FilesToTest.push_back(name);
    }
    if (!FileFound(settings.EventFileName))
        settings.EventFileName.clear();
}

std::string EncodeSettings(const Settings& settings)
{
    std::string text;
    auto line = [&text](const std::string& item) { text += item; text += "\r\n"; };
    auto flag = [](bool on) { return std::string(on ? "T" : "F"); };
    line(settings.EventFileName);
    // The int8_t is promoted to int here, so 3 is written as the digit and not as a character.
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
