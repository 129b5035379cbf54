// iCalendar files (RFC 5545) through libical, the field's own library: every
// event that lasts whole days or repeats every year read as an event named
// by its SUMMARY; the table written as one all-day event recurring every
// year for each of its events.
#pragma once

#include "exchange/exchange_file.h"

#include <string_view>

// text is the file's text without a byte-order mark.
ImportReading ReadICalendar(std::string_view text);

std::string EncodeICalendar(const EventTable& table, const std::string& eventFileName, const UtcStamp& stamp,
                            ExchangeCount& count);
