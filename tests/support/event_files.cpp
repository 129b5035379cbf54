/*
 * Builds an event file from the inside out: a day becomes a serial number, its bit pattern the
 * tail of a fixed-size record, and the records are joined with no header or separator.
 */
#include "support/event_files.h"

#include <bit>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

TDateTime SerialOfDay(int year, int month, int day)
{
    using namespace std::chrono;
    const sys_days dayZero = sys_days(std::chrono::year(1) / January / 1) - days(1);
    // A day past the month's end runs on into the next, so 30 February 1997 gives 2 March; the
    // month must be 1 to 12.
    const sys_days date = sys_days(std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month))
                                   / std::chrono::day(static_cast<unsigned>(day)));
    return static_cast<TDateTime>((date - dayZero).count());
}

std::uint64_t DateBits(TDateTime date) { return std::bit_cast<std::uint64_t>(date); }

std::string EventRecordBytes(std::string_view message, std::uint64_t dateBits, char slack)
{
    // A size of 256 would wrap to 0 in the length byte.
    if (message.size() > 255)
        throw std::invalid_argument("an event message holds at most 255 bytes");
    std::string bytes(264, slack);
    bytes[0] = static_cast<char>(message.size());
    message.copy(bytes.data() + 1, message.size());
    // Shifting puts the lowest byte first on any host: 1.0 ends in F0 3F at offsets 262 and 263.
    for (int i = 0; i < 8; ++i)
        bytes[256 + i] = static_cast<char>((dateBits >> (8 * i)) & 0xFF);
    return bytes;
}

std::string EventFileBytes(const std::vector<EventEntry>& events)
{
    std::string bytes;
    for (const EventEntry& event : events)
        bytes += EventRecordBytes(event.Message, DateBits(event.Date));
    return bytes;
}

std::string MakeEventFile(const std::string& path, const std::vector<EventEntry>& events)
{
    const std::string bytes = EventFileBytes(events);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Closing first flushes the stream, so late write errors show here; chmod is needed because
    // the umask can narrow a new file's mode.
    if (!out || ::chmod(path.c_str(), 0666) != 0)
        throw std::runtime_error("cannot write " + path);
    return path;
}
