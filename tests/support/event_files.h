// Event files as tests write them, put together byte by byte rather than by
// the program's own writer, so that a fault in the writer cannot hide one in
// the reader. A record is 264 bytes: the message's length byte, 255 bytes of
// characters and slack, then the date as a little-endian double.
#pragma once

#include "calendar/calendar.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct EventEntry {
    std::string Message; // Windows-1252 bytes, at most 255
    TDateTime Date;
};

// The serial of a day as the standard calendar counts it, 1 January of year
// 1 being day 1; no check that the date exists.
TDateTime SerialOfDay(int year, int month, int day);

std::uint64_t DateBits(TDateTime date);

// One record: message.size() as the length byte, the characters, slack in
// the rest of the 255 bytes, then the eight bytes of dateBits.
std::string EventRecordBytes(std::string_view message, std::uint64_t dateBits, char slack = '\0');

std::string EventFileBytes(const std::vector<EventEntry>& events);

// Writes the file, open for writing to everyone, since the program opens
// event files for writing, also in a test's unprivileged child. Returns path.
std::string MakeEventFile(const std::string& path, const std::vector<EventEntry>& events);
