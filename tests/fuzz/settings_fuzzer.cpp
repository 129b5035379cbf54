// Reading a settings file from any bytes, then writing it back. What the
// reader gives is compared with a plain model of the line rules over the
// whole file at once: the same values, the same failure. A file read and
// written reads back to the same settings and writes the same bytes again.
//
// The run's current folder holds a few files, so that lines naming "a",
// "b.evt" or "c d.evt" are kept, and ".h" (hidden) is not; a listed folder
// ("folder", also ".") is one of contacts and is kept too, but is no current
// event file.
#include "fuzz_support.h"
#include "host/failure.h"
#include "host/paths.h"
#include "host/text.h"
#include "settings/settings.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

bool Same(const Settings& a, const Settings& b)
{
    return a.EventFileName == b.EventFileName && a.BeforeDays == b.BeforeDays && a.AfterDays == b.AfterDays
           && a.BeforeOn == b.BeforeOn && a.AfterOn == b.AfterOn && a.SameDayOn == b.SameDayOn
           && a.FilesToTest == b.FilesToTest;
}

Settings Before()
{
    Settings settings;
    settings.EventFileName = "before";
    settings.BeforeDays = 1;
    settings.AfterDays = 9;
    settings.SameDayOn = true;
    return settings;
}

// The line rules read over the whole file: the data ends at the first
// Ctrl-Z; a line ends at a CR, and one LF right after it belongs to that
// end; 255 bytes of a line count.
struct Model {
    std::string data;
    std::size_t p = 0;

    explicit Model(std::string_view bytes) : data(bytes.substr(0, bytes.find('\x1a'))) { }
    bool Ended() const { return p >= data.size(); }
    std::string Next()
    {
        std::size_t end = std::min(data.find('\r', p), data.size());
        std::string line = data.substr(p, std::min<std::size_t>(end - p, 255));
        p = end;
        if (p < data.size() && ++p < data.size() && data[p] == '\n')
            ++p;
        return line;
    }
};

struct Expected {
    Settings settings;
    std::optional<std::string> failure;
};

Expected Modelled(std::string_view bytes)
{
    Expected expected {Before(), std::nullopt};
    Settings& s = expected.settings;
    Model lines(bytes);
    s.EventFileName = lines.Next();
    for (std::int8_t* days : {&s.BeforeDays, &s.AfterDays}) {
        std::string line = lines.Next();
        std::optional<std::int32_t> value = ParseIntegerText(line);
        if (!value) {
            expected.failure = "'" + line + "' is not a valid integer value";
            return expected;
        }
        *days = static_cast<std::int8_t>(*value & 0xFF);
    }
    s.BeforeOn = lines.Next() == "T";
    s.AfterOn = lines.Next() == "T";
    s.SameDayOn = lines.Next() == "T";
    while (!lines.Ended()) {
        std::string name = lines.Next();
        std::error_code error;
        if (FileFound(name) || (!name.empty() && std::filesystem::is_directory(name, error)))
            s.FilesToTest.push_back(name);
    }
    if (!FileFound(s.EventFileName))
        s.EventFileName.clear();
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string& folder = ScratchFolder();
    for (const char* name : {"a", "b.evt", "c d.evt", ".h"})
        std::ofstream(folder + "/" + name).put('x');
    std::filesystem::create_directory(folder + "/folder");
    std::filesystem::current_path(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static MemoryFile memory;
    memory.Set(bytes);
    Settings read = Before();
    std::optional<std::string> failure;
    try {
        ReadSettings(memory.Path(), read);
    } catch (const Failure& f) {
        failure = f.Message();
    }
    const Expected expected = Modelled(bytes);
    FUZZ_CHECK(failure == expected.failure);
    FUZZ_CHECK(Same(read, expected.settings));
    if (failure)
        return 0;

    const std::string path = ScratchFolder() + "/dayspur.dat";
    WriteSettings(path, read);
    const std::string written = ReadWhole(path);
    FUZZ_CHECK(written == EncodeSettings(read));
    Settings again;
    ReadSettings(path, again);
    FUZZ_CHECK(Same(again, read));
    FUZZ_CHECK(EncodeSettings(again) == written);
    return 0;
}
