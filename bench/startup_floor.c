/* The floor of "dayspur test": the least any program must do for the same
 * work, written plainly in C and linked dynamically, as the program is. It
 * reads the settings file named on its command line (the reminder settings
 * on lines 2 to 6, the files to test from line 7 on), reads each listed event
 * file (records of 264 bytes: a length byte, 255 bytes of message, the date
 * as a little-endian double, day 1 being 1 January of year 1), reads the
 * clock once, and prints each reminder due today, a few days ahead or a few
 * days behind, across the turn of the year too, one line each: each record
 * is taken apart once and looked up among the days around today, which are
 * worked out once. It converts
 * no text and checks nothing that it does not need to.
 *
 * usage: startup_floor <settings-file> */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { RecordSize = 264, MaxRecords = 400 };

static char settings[1 << 20];
static unsigned char records[MaxRecords * RecordSize];

static long read_all(const char *path, void *buffer, size_t capacity)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t done = 0;
    ssize_t got;
    while (done < capacity && (got = read(fd, (char *) buffer + done, capacity - done)) > 0)
        done += (size_t) got;
    close(fd);
    return (long) done;
}

/* Days from 1 January 1970 of a date of the proleptic Gregorian calendar. */
static long days_from_civil(long y, int m, int d)
{
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

static void civil_from_days(long z, long *y, int *m, int *d)
{
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    *d = (int) (doy - (153 * mp + 2) / 5 + 1);
    *m = (int) (mp < 10 ? mp + 3 : mp - 9);
    *y = yoe + era * 400 + (*m <= 2);
}

static int leap(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

/* The days around today that a reminder may fall on, worked out once: a
 * record is then taken apart once and looked up among them. */
struct day {
    long year, apart;
    int month, day;
};

struct run {
    int before, after, before_on, after_on, same_on;
    int days;
    struct day window[2 * 127 + 1];
};

static void make_window(struct run *run, long today)
{
    const int behind = run->after_on && run->after > 0 ? run->after : 0;
    const int ahead = run->before_on && run->before > 0 ? run->before : 0;
    run->days = 0;
    for (long apart = -behind; apart <= ahead; ++apart) {
        struct day *day = &run->window[run->days++];
        day->apart = apart;
        civil_from_days(today + apart, &day->year, &day->month, &day->day);
    }
}

static void test_file(const struct run *run, long size)
{
    for (long at = 0; at + RecordSize <= size; at += RecordSize) {
        const unsigned char *record = records + at;
        double serial;
        memcpy(&serial, record + 256, sizeof serial);
        if (!(serial >= 1.0 && serial < 3652060.0))
            continue;
        long y;
        int m, d;
        civil_from_days((long) serial - 719163, &y, &m, &d);
        for (int i = 0; i < run->days; ++i) {
            const struct day *day = &run->window[i];
            /* 29 February falls on 28 February in a common year. */
            const int on = m == 2 && d == 29 && !leap(day->year) ? 28 : d;
            if (day->month != m || day->day != on)
                continue;
            const long apart = day->apart, number = day->year - y;
            const int length = record[0];
            const char *message = (const char *) record + 1;
            if (apart == 0 && run->same_on)
                printf("%.*s (%ld)\n", length, message, number);
            else if (apart > 0)
                printf("It is %ld day(s) before %.*s (%ld)\n", apart, length, message, number);
            else if (apart < 0)
                printf("It is %ld day(s) after %.*s (%ld)\n", -apart, length, message, number);
            break;
        }
    }
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fputs("usage: startup_floor <settings-file>\n", stderr);
        return 2;
    }
    long size = read_all(argv[1], settings, sizeof settings - 1);
    if (size < 0)
        return 1;
    settings[size] = '\0';
    const time_t now = time(NULL);
    struct tm local;
    localtime_r(&now, &local);
    const long today = days_from_civil(local.tm_year + 1900L, local.tm_mon + 1, local.tm_mday);
    static struct run run = {3, 3, 0, 0, 0, 0, {{0}}};
    int line = 0, failed = 0;
    for (char *start = settings; *start;) {
        char *end = strchr(start, '\r');
        if (!end)
            end = start + strlen(start);
        char *next = *end ? end + 1 : end;
        if (*next == '\n')
            ++next;
        *end = '\0';
        switch (++line) {
        case 2: run.before = atoi(start) > 127 ? 127 : atoi(start); break;
        case 3: run.after = atoi(start) > 127 ? 127 : atoi(start); break;
        case 4: run.before_on = *start == 'T'; break;
        case 5: run.after_on = *start == 'T'; break;
        case 6: run.same_on = *start == 'T'; break;
        default:
            if (line == 7)
                make_window(&run, today);
            if (line >= 7 && *start) {
                long got = read_all(start, records, sizeof records);
                if (got < 0)
                    failed = 1;
                else
                    test_file(&run, got);
            }
        }
        start = next;
    }
    return failed;
}
