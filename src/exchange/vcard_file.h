// Contacts' birthdays and anniversaries from a vCard file (versions 2.1,
// 3.0 and 4.0): "Birthday of NAME" and "Anniversary of NAME", the name
// being the contact's FN.
#pragma once

#include "exchange/imported_events.h"

#include <string_view>

// text is the file's text without a byte-order mark.
ImportReading ReadVCards(std::string_view text);
