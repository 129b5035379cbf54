// CSV files of one event a record: YYYY-MM-DD,message, fields quoted as
// RFC 4180 quotes them (a field in double quotes may hold commas, line breaks
// and doubled quotes).
#pragma once

#include "events/event_table.h"
#include "exchange/exported_events.h"

#include <string_view>

// text is the file's text without a byte-order mark. A record whose first
// field is no date is skipped, but a first record whose first field holds no
// digit is a header and no entry; the fields after the first are the message,
// joined again by their commas. Empty lines are no entries.
ImportReading ReadCsv(std::string_view text);

// One line an event, ended by CR LF, no header; the message in UTF-8.
std::string EncodeCsv(const EventTable& table, ExchangeCount& count);
