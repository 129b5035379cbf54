/*
 * Walks the table once; an event with year 0 counts as skipped without a call to write, the others
 * by write's answer.
 */
#include "exchange/exported_events.h"

ExchangeCount ForEachExported(const EventTable& table, const std::function<bool(const TEvent&, DateParts)>& write)
{
    ExchangeCount count;
    table.ForEachEvent([&](int, const TEvent& event) {
        const DateParts day = DateToParts(event.Date());
        if (day.Year != 0 && write(event, day))
            ++count.Done;
        else
            ++count.Skipped;
    });
    return count;
}
