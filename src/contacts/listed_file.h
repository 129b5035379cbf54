// One file on Files to Test, read to be tested: an event file, or contacts.
// A vCard file (a name ending in ".vcf") or a folder of them, as sync tools
// keep an address book (one card a file, subfolders included), is read at
// every test as an import reads it, and its birthdays, anniversaries and
// labelled dates are tested like events; nothing is ever written to it.
#pragma once

#include "events/event_table.h"
#include "exchange/imported_events.h"

#include <functional>
#include <string>
#include <vector>

// Whether the listed path names contacts rather than an event file: a
// folder, or a name ending in ".vcf" (in any case).
bool ListsContacts(const std::string& path);

// The dated entries of the contacts at path, in the order of their files'
// names. In a folder, files whose names begin with "." or end in ".tmp" are
// passed over, and so is a file that holds no vCard or cannot be read.
// Fails with the file-system message when path itself cannot be read.
std::vector<ImportedEvent> ReadListedContacts(const std::string& path);

// Reads the listed file at path into table and calls test with it: an event
// file once, contacts once for every 400 of their events. Returns false,
// without calling test, when the file is not there. Fails as the load fails;
// a failure in test leaves it as it is.
bool TestListedFile(EventTable& table, const std::string& path, const std::function<void(const EventTable&)>& test);
