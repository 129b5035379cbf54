#include "exchange/icalendar_file.h"

#include "events/event_table.h"
#include "exchange/component_scan.h"
#include "exchange/content_line.h"
#include "exchange/imported_text.h"
#include "host/paths.h"
#include "host/text.h"

#include <libical/ical.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

namespace {

struct ComponentDeleter {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentDeleter>;

struct ParserDeleter {
    void operator()(icalparser* parser) const { icalparser_free(parser); }
};

// libical stops the program at a malformed input unless told otherwise.
void ErrorsAreNotFatal()
{
    static const bool once = [] {
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
    (void)once;
}

bool Empty(const short* values) { return values[0] == ICAL_RECURRENCE_ARRAY_MAX; }

// Every value is the start's month, or its day (from the month's end for a
// value below 0: -1 is the last day).
bool OnlyMonth(const short* values, int month)
{
    for (; *values != ICAL_RECURRENCE_ARRAY_MAX; ++values)
        if (*values != month)
            return false;
    return true;
}

bool OnlyDay(const short* values, const icaltimetype& start)
{
    for (; *values != ICAL_RECURRENCE_ARRAY_MAX; ++values) {
        const int day = *values < 0 ? DaysInMonth(start.year, start.month) + *values + 1 : *values;
        if (day != start.day)
            return false;
    }
    return true;
}

// A yearly rule that brings the event back on its own day every year and on
// no other: no interval but 1, no week day, month or day but the start's.
bool OneDayEveryYear(const icalrecurrencetype& rule, const icaltimetype& start)
{
    return rule.freq == ICAL_YEARLY_RECURRENCE && rule.interval <= 1 && Empty(rule.by_day) && Empty(rule.by_year_day)
           && Empty(rule.by_week_no) && Empty(rule.by_set_pos) && OnlyMonth(rule.by_month, start.month)
           && OnlyDay(rule.by_month_day, start);
}

enum class Repeats { Never, EveryYear, Otherwise };

Repeats RepeatsOf(icalcomponent* event, const icaltimetype& start)
{
    Repeats repeats = Repeats::Never;
    for (icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); rule;
         rule = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        if (!OneDayEveryYear(icalproperty_get_rrule(rule), start))
            return Repeats::Otherwise;
        repeats = Repeats::EveryYear;
    }
    return repeats;
}

// A calendar's birthdays without a year carry a parameter beside a stand-in
// year (X-APPLE-OMIT-YEAR=1604 on DTSTART:16040415), or a property of the
// event (X-NEXTCLOUD-BC-UNKNOWN-YEAR:1 beside DTSTART:19700415).
bool YearOmitted(icalcomponent* event, icalproperty* start, int year)
{
    for (icalparameter* parameter = icalproperty_get_first_parameter(start, ICAL_X_PARAMETER); parameter;
         parameter = icalproperty_get_next_parameter(start, ICAL_X_PARAMETER)) {
        const char* name = icalparameter_get_xname(parameter);
        const char* value = icalparameter_get_xvalue(parameter);
        std::string_view shown = name ? name : "";
        bool omits = shown.size() >= 9 && shown.substr(shown.size() - 9) == "OMIT-YEAR";
        if (omits && value && std::atoi(value) == year)
            return true;
    }
    for (icalproperty* property = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); property;
         property = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(property);
        const char* value = icalproperty_get_x(property);
        if (name && value && SameName(name, "X-NEXTCLOUD-BC-UNKNOWN-YEAR") && std::string_view(value) == "1")
            return true;
    }
    return false;
}

// The event's name: its SUMMARY, else the first line of its DESCRIPTION;
// nothing when it has neither. An event of this program's own export
// without a SUMMARY had an empty message.
std::optional<std::string> NameOf(icalcomponent* event)
{
    if (const char* summary = icalcomponent_get_summary(event);
        summary && std::string_view(summary).find_first_not_of(" \t\r\n") != std::string_view::npos)
        return std::string(summary);
    std::string_view description = icalcomponent_get_description(event) ? icalcomponent_get_description(event) : "";
    description = description.substr(0, description.find_first_of("\r\n"));
    if (description.find_first_not_of(" \t") != std::string_view::npos)
        return std::string(description);
    const std::string_view uid = icalcomponent_get_uid(event) ? icalcomponent_get_uid(event) : "";
    if (uid.size() > 8 && uid.substr(uid.size() - 8) == "@dayspur")
        return std::string();
    return std::nullopt;
}

// Every event is taken or counted as skipped: a moved occurrence of a
// recurring event, one without a start or a name, a timed one that does not
// come back every year, and one that repeats otherwise than on its day
// every year (weekly, every other year) are skipped.
void TakeEvent(icalcomponent* event, ImportReading& reading)
{
    icalproperty* start = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) || !start) {
        ++reading.Skipped;
        return;
    }
    // The day as written: a date-time is never moved through UTC or the
    // local zone to another day.
    const icaltimetype time = icalproperty_get_dtstart(start);
    if (icaltime_is_null_time(time) || !IsValidDate(time.year, time.month, time.day)) {
        ++reading.Skipped;
        return;
    }
    const Repeats repeats = RepeatsOf(event, time);
    const std::optional<std::string> name = NameOf(event);
    if (repeats == Repeats::Otherwise || (!time.is_date && repeats != Repeats::EveryYear) || !name) {
        ++reading.Skipped;
        return;
    }
    const int year = YearOmitted(event, start, time.year) ? YearNotKnown : time.year;
    reading.Events.push_back({{static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(time.month),
                               static_cast<std::uint16_t>(time.day)},
                              StoredMessage(TextAsUtf8(*name))});
}

void TakeEvents(icalcomponent* component, ImportReading& reading)
{
    if (icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT) {
        TakeEvent(component, reading);
        return;
    }
    for (icalcomponent* inner = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); inner;
         inner = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
        TakeEvents(inner, reading);
}

// Lines for libical's parser, one at a time from the text.
// A line longer than the parser's buffer comes in several calls; where it
// ends is looked for once, so that a long line is not searched again from
// each of its pieces.
struct LineSource {
    std::string_view Text;
    std::size_t At = 0;
    std::size_t LineEnd = 0; // just past the line that At is in
};

char* NextLine(char* buffer, std::size_t size, void* data)
{
    auto* source = static_cast<LineSource*>(data);
    if (source->At >= source->Text.size() || size < 2)
        return nullptr;
    if (source->At >= source->LineEnd) {
        const std::size_t end = source->Text.find('\n', source->At);
        source->LineEnd = end == std::string_view::npos ? source->Text.size() : end + 1;
    }
    const std::size_t length = std::min(source->LineEnd - source->At, size - 1);
    source->Text.copy(buffer, length, source->At);
    buffer[length] = '\0';
    source->At += length;
    return buffer;
}

} // namespace

ImportReading ReadICalendar(std::string_view text)
{
    ErrorsAreNotFatal();
    // The parser reads lines ended by LF; a file of lone CRs gets LFs.
    std::string lines(text);
    if (lines.find('\n') == std::string::npos)
        for (char& c : lines)
            if (c == '\r')
                c = '\n';
    // A file of bare components (events exported one by one) is read as
    // the calendar they belong in.
    const std::size_t first = lines.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && !SameName(std::string_view(lines).substr(first, 15), "BEGIN:VCALENDAR"))
        lines = "BEGIN:VCALENDAR\n" + lines + "\nEND:VCALENDAR\n";
    // A NUL would end the parser's line early; it is no character of a
    // calendar.
    for (char& c : lines)
        if (c == '\0')
            c = ' ';

    // Each component is parsed by itself and let go before the next, with
    // only the properties read here, so that what the parser builds stays
    // within a few times the size of one event, whatever the event holds
    // (each repeat rule alone takes libical some 3 KB). An event with more
    // repeat rules than any calendar writes is taken for one that repeats
    // otherwise than every year.
    ImportReading reading;
    ForEachStandaloneComponent(lines,
                               {{"DTSTART", 1, nullptr},
                                {"RECURRENCE-ID", 1, nullptr},
                                {"RRULE", 8, "RRULE:FREQ=DAILY"},
                                {"SUMMARY", 1, nullptr},
                                {"DESCRIPTION", 1, nullptr},
                                {"UID", 1, nullptr},
                                {"X-NEXTCLOUD-BC-UNKNOWN-YEAR", 1, nullptr}},
                               [&](std::string_view piece) {
                                   std::unique_ptr<icalparser, ParserDeleter> parser(icalparser_new());
                                   if (!parser)
                                       throw std::bad_alloc();
                                   LineSource source {piece};
                                   icalparser_set_gen_data(parser.get(), &source);
                                   Component component(icalparser_parse(parser.get(), NextLine));
                                   if (component)
                                       TakeEvents(component.get(), reading);
                               });
    return reading;
}

namespace {

// FNV-1a: the same bytes give the same number on every machine and run.
std::uint64_t Hash(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull)
{
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

bool WrittenAsDate(icalproperty* start, const char* date)
{
    char* text = icalproperty_as_ical_string_r(start);
    if (!text)
        throw std::bad_alloc();
    const bool written = std::string(text) == std::string("DTSTART;VALUE=DATE:") + date + "\r\n";
    icalmemory_free_buffer(text);
    return written;
}

void Add(icalcomponent* component, icalproperty* property)
{
    if (!property)
        throw std::bad_alloc();
    icalcomponent_add_property(component, property);
}

} // namespace

namespace {

Component NewCalendar()
{
    Component calendar(icalcomponent_new_vcalendar());
    if (!calendar)
        throw std::bad_alloc();
    Add(calendar.get(), icalproperty_new_prodid("-//Dayspur//Dayspur//EN"));
    Add(calendar.get(), icalproperty_new_version("2.0"));
    Add(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    return calendar;
}

icaltimetype StampTime(const UtcStamp& stamp)
{
    icaltimetype time = icaltime_null_time();
    time.year = stamp.Year;
    time.month = stamp.Month;
    time.day = stamp.Day;
    time.hour = stamp.Hours;
    time.minute = stamp.Minutes;
    time.second = stamp.Seconds;
    time.zone = icaltimezone_get_utc_timezone();
    return time;
}

// The event's DATE alone gives it its day: without a DTEND it lasts that
// whole day. Nothing for a day libical does not write as it was given (none
// after the year 3000, nor 1 January of the year 1).
icalproperty* DayStart(DateParts day, const std::string& date)
{
    icaltimetype start = icaltime_null_date();
    start.year = day.Year;
    start.month = day.Month;
    start.day = day.Day;
    icalproperty* dtstart = icalproperty_new_dtstart(start);
    if (!dtstart)
        throw std::bad_alloc();
    if (WrittenAsDate(dtstart, date.c_str()))
        return dtstart;
    icalproperty_free(dtstart);
    return nullptr;
}

// Every year on the event's day; the last day of February for 29 February,
// so 28 February in a common year, as the reminders have it.
icalrecurrencetype YearlyRule(DateParts day)
{
    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    rule.freq = ICAL_YEARLY_RECURRENCE;
    if (day.Month == 2 && day.Day == 29) {
        rule.by_month[0] = 2;
        rule.by_month[1] = ICAL_RECURRENCE_ARRAY_MAX;
        rule.by_month_day[0] = -1;
        rule.by_month_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
    }
    return rule;
}

// A message's control characters (which the window cannot show either) go
// as spaces, as they come in.
std::string Summary(const std::string& message)
{
    std::string summary = MessageToUtf8(message);
    for (char& c : summary)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return summary;
}

// A UID is the same at every export of the same file: made of the file's
// name and the event's message and date, not of its slot, so that events
// keep theirs when others are added or deleted. Events alike in all three
// are told apart by their turn among them.
class UidMaker {
public:
    explicit UidMaker(const std::string& eventFileName) : fileName_(FileNamePart(eventFileName)) { }

    std::string Uid(const std::string& message, const std::string& date)
    {
        const std::uint64_t hash = Hash(date, Hash(message, Hash(fileName_ + '\0')));
        char uid[64];
        std::snprintf(uid, sizeof uid, "%016llx-%d@dayspur", static_cast<unsigned long long>(hash), ++turns_[hash]);
        return uid;
    }

private:
    const std::string fileName_;
    std::map<std::uint64_t, int> turns_;
};

// The event as a VEVENT in calendar; false for a day libical cannot write.
bool AddEvent(icalcomponent* calendar, const TEvent& event, DateParts day, const icaltimetype& stamp, UidMaker& uids)
{
    Component vevent(icalcomponent_new_vevent());
    if (!vevent)
        throw std::bad_alloc();
    const std::string date = IsoDate(day, "");
    icalproperty* dtstart = DayStart(day, date);
    if (!dtstart)
        return false;
    const std::string message = event.Message();
    Add(vevent.get(), icalproperty_new_uid(uids.Uid(message, date).c_str()));
    Add(vevent.get(), icalproperty_new_dtstamp(stamp));
    icalcomponent_add_property(vevent.get(), dtstart);
    Add(vevent.get(), icalproperty_new_rrule(YearlyRule(day)));
    // An empty message has no SUMMARY: libical's reader takes an empty one
    // for a fault.
    if (const std::string summary = Summary(message); !summary.empty())
        Add(vevent.get(), icalproperty_new_summary(summary.c_str()));
    // A birthday takes no time from anyone's day.
    Add(vevent.get(), icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    icalcomponent_add_component(calendar, vevent.release());
    return true;
}

} // namespace

std::string EncodeICalendar(const EventTable& table, const std::string& eventFileName, const UtcStamp& stamp,
                            ExchangeCount& count)
{
    ErrorsAreNotFatal();
    Component calendar = NewCalendar();
    const icaltimetype stampTime = StampTime(stamp);
    UidMaker uids(eventFileName);
    count = ForEachExported(table, [&](const TEvent& event, DateParts day) {
        return AddEvent(calendar.get(), event, day, stampTime, uids);
    });
    char* text = icalcomponent_as_ical_string_r(calendar.get());
    if (!text)
        throw std::bad_alloc();
    std::string encoded(text);
    icalmemory_free_buffer(text);
    return encoded;
}
