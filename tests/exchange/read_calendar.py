#!/usr/bin/python3
"""Reads an iCalendar file with python3-icalendar, a reader that owes nothing
to libical, and prints one line for each event:
    DTSTART|SUMMARY|UID|next occurrence on or after FROM, for each FROM given
The next occurrences come from the event's RRULE by python3-dateutil.
Fails when the reader reports errors or a property RFC 5545 requires is
missing.
    read_calendar.py FILE FROM..."""
import datetime
import sys

import icalendar
from dateutil import rrule

path, starts = sys.argv[1], sys.argv[2:]
with open(path, "rb") as file:
    calendar = icalendar.Calendar.from_ical(file.read())
for required in ("PRODID", "VERSION"):
    if required not in calendar:
        sys.exit(f"the calendar has no {required}")
if str(calendar["VERSION"]) != "2.0":
    sys.exit("the calendar is not version 2.0")
for component in calendar.walk():
    if getattr(component, "errors", None):
        sys.exit(f"{component.name}: {component.errors}")
for event in calendar.walk("VEVENT"):
    for required in ("UID", "DTSTAMP", "DTSTART"):
        if required not in event:
            sys.exit(f"an event has no {required}")
    start = event["DTSTART"].dt
    if isinstance(start, datetime.datetime) or event["DTSTART"].params.get("VALUE") != "DATE":
        sys.exit(f"{event['UID']}: DTSTART is no DATE")
    rule = rrule.rrulestr(event["RRULE"].to_ical().decode(), dtstart=datetime.datetime.combine(start, datetime.time()))
    nexts = [rule.after(datetime.datetime.fromisoformat(day), inc=True).date().isoformat() for day in starts]
    print("|".join([start.isoformat(), str(event.get("SUMMARY", "")), str(event["UID"])] + nexts))
