#include "contacts/listed_file.h"

#include "exchange/content_line.h"
#include "exchange/imported_text.h"
#include "exchange/vcard_file.h"
#include "host/failure.h"
#include "host/file_io.h"
#include "host/paths.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace {

// Deeper folders than this are not looked into: a link that leads back up
// can never make the walk endless.
constexpr int MaxFolderDepth = 16;

bool EndsWith(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() && SameName(std::string_view(text).substr(text.size() - end.size()), end);
}

bool Folder(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A contact file's text begins with BEGIN:VCARD, after any blank lines.
bool HoldsVCard(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return false;
    constexpr std::string_view begin = "BEGIN:VCARD";
    return SameName(text.substr(start, begin.size()), begin);
}

void ReadContactFile(const std::string& path, std::vector<ImportedEvent>& events)
{
    const std::string text = FileText(ReadImportBytes(path));
    if (!HoldsVCard(text))
        return;
    ImportReading reading = ReadVCards(text);
    events.insert(events.end(), std::make_move_iterator(reading.Events.begin()),
                  std::make_move_iterator(reading.Events.end()));
}

// The names in the folder, sorted, without "." and "..". Fails with the
// file-system message when the folder cannot be read.
std::vector<std::string> FolderNames(const std::string& folder)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        FailFileError(errno, folder);
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    if (errno != 0)
        FailFileError(errno, folder);
    std::sort(names.begin(), names.end());
    return names;
}

void ReadContactFolder(const std::string& folder, int depth, std::vector<ImportedEvent>& events)
{
    for (const std::string& name : FolderNames(folder)) {
        if (name.front() == '.' || EndsWith(name, ".tmp"))
            continue;
        std::string path = folder;
        if (path.back() != '/')
            path += '/';
        path += name;
        struct stat info { };
        if (::stat(path.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            // A subfolder that cannot be read is passed over like a file.
            if (depth < MaxFolderDepth)
                RunGuarded([&] { ReadContactFolder(path, depth + 1, events); }, [](const std::string&) {});
        } else if (S_ISREG(info.st_mode)) {
            RunGuarded([&] { ReadContactFile(path, events); }, [](const std::string&) {});
        }
    }
}

// Fills table with up to MaxEvents of the events from first on; returns
// where the next table begins.
std::size_t FillTable(EventTable& table, const std::vector<ImportedEvent>& events, std::size_t first)
{
    table.Clear();
    int slot = 0;
    for (; first < events.size() && slot < MaxEvents; ++first) {
        const ImportedEvent& event = events[first];
        TEvent& record = table.Record(++slot);
        record.SetMessage(event.Message);
        record.SetDate(DateFromParts(event.Date.Year, event.Date.Month, event.Date.Day));
    }
    table.NumEvents = static_cast<std::int16_t>(slot);
    return first;
}

} // namespace

bool ListsContacts(const std::string& path) { return EndsWith(path, ".vcf") || Folder(path); }

std::vector<ImportedEvent> ReadListedContacts(const std::string& path)
{
    std::vector<ImportedEvent> events;
    if (Folder(path))
        ReadContactFolder(path, 0, events);
    else
        ReadContactFile(path, events);
    return events;
}

bool TestListedFile(EventTable& table, const std::string& path, const std::function<void(const EventTable&)>& test)
{
    // One look-up tells an event file, which is then opened as found, from a
    // folder of contacts.
    if (!EndsWith(path, ".vcf")) {
        struct stat info { };
        if (FileFound(path, info)) {
            LoadFoundFileToTest(table, path, info);
            test(table);
            return true;
        }
        if (!Folder(path))
            return false;
    }
    if (!ListedFileFound(path))
        return false;
    const std::vector<ImportedEvent> events = ReadListedContacts(path);
    std::size_t next = 0;
    do {
        next = FillTable(table, events, next);
        test(table);
    } while (next < events.size());
    return true;
}
