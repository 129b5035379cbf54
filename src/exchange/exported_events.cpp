#include "exchange/exported_events.h"

ExchangeCount ForEachExported(const EventTable& table, const std::function<bool(const TEvent&, DateParts)>& write)
{
    ExchangeCount count;
    for (int i = 1; i <= table.NumEvents; ++i) {
        if (!table.Holds(i))
            continue;
        const TEvent& event = table[i];
        const DateParts day = DateToParts(event.Date());
        if (day.Year != 0 && write(event, day))
            ++count.Done;
        else
            ++count.Skipped;
    }
    return count;
}
