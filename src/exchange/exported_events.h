// What every writer of another program's file shares: the loop over the
// events it writes.
#pragma once

#include "events/event_table.h"
#include "exchange/imported_events.h"

#include <functional>

// The export loop of every kind: each event of the table whose date stands
// for a day, in the order of its slots, goes to write with its day, and
// write tells whether it could be written. Those written count as done, the
// others as skipped.
ExchangeCount ForEachExported(const EventTable& table, const std::function<bool(const TEvent&, DateParts)>& write);
