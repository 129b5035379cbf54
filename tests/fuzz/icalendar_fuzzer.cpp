// The iCalendar reader from any bytes; exchange_fuzz.h says what holds.
#include "exchange_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckReading(ExchangeKind::ICalendar, data, size);
    return 0;
}
