// What a reader of another program's file finds: dated entries made events,
// and the count of what it left out. No reader of a kind is needed to use it.
#pragma once

#include "calendar/calendar.h"

#include <string>
#include <vector>

struct ImportedEvent {
    DateParts Date;
    std::string Message; // as stored: Windows-1252 or UTF-8, at most 255 bytes
};

// What a reader found: the events in the order of the file, and how many
// entries it had to leave out (a date that is none, a meeting). What the file holds that is no dated entry (a contact without a
// birthday, a meeting) is no entry and is not counted.
struct ImportReading {
    std::vector<ImportedEvent> Events;
    int Skipped = 0;
};

struct ExchangeCount {
    int Done = 0;
    int Skipped = 0;
    int AlreadyThere = 0; // imported events the table held already
};
