/* The floor of "dayspur test": the least any program must do to test the
 * same files. It reads the settings file named on its command line, then
 * opens, reads and closes each event file listed there (from its seventh
 * line on), and tests nothing. Built static, it has no loader or library
 * start-up beyond the C library's own.
 *
 * usage: startup_floor <settings-file> */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static char settings[1 << 20];
static char records[400 * 264];

static int read_all(const char *path, char *buffer, size_t capacity)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t done = 0;
    ssize_t got;
    while (done < capacity && (got = read(fd, buffer + done, capacity - done)) > 0)
        done += (size_t) got;
    close(fd);
    return (int) done;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fputs("usage: startup_floor <settings-file>\n", stderr);
        return 2;
    }
    int size = read_all(argv[1], settings, sizeof settings - 1);
    if (size < 0)
        return 1;
    settings[size] = '\0';
    int line = 0, failed = 0;
    for (char *start = settings; *start;) {
        char *end = strchr(start, '\r');
        if (!end)
            end = start + strlen(start);
        char *next = *end ? end + 1 : end;
        if (*next == '\n')
            ++next;
        *end = '\0';
        if (++line >= 7 && *start && read_all(start, records, sizeof records) < 0)
            failed = 1;
        start = next;
    }
    return failed;
}
