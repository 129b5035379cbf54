// CSV files, fields quoted as RFC 4180 quotes them (a field in double
// quotes may hold the separator, line breaks and doubled quotes), in two
// shapes:
// - address books' exports, whose first line names the columns: each row
//   with a date under "Birthday" or "Anniversary" (or "Date of birth", or
//   the three columns "Birth Year", "Birth Month" and "Birth Day") gives
//   "Birthday of NAME" or "Anniversary of NAME", NAME from "Name", "Full
//   Name", "Display Name" or "File As", else the first and last names;
// - one event a record, DATE,MESSAGE, the fields after the date joined again
//   by their separator into the message. A record whose date is none is
//   skipped, but a first record whose first field holds no digit is a
//   header and no entry.
// The separator is "," or ";", whichever the first line has first.
#pragma once

#include "events/event_table.h"
#include "exchange/exported_events.h"

#include <string_view>

// text is the file's text without a byte-order mark. Empty lines are no
// entries, nor is a row of an address book without a date.
ImportReading ReadCsv(std::string_view text);

// One line an event, ended by CR LF, no header; the message in UTF-8.
std::string EncodeCsv(const EventTable& table, ExchangeCount& count);
