/* Runs several programs in turns and times every run: each round starts
 * each program once, the first program of a round moving on by one from
 * round to round, so every program meets the same moments of a busy
 * machine. Standard input and output are /dev/null; standard error is kept.
 * Prints one line per run: the program's name, its wall-clock time and the
 * processor time it used (user and system, as the kernel accounts it to the
 * child), both in microseconds. On a busy machine the wall-clock time also
 * holds the waits for a processor; the processor time does not. A first
 * round is run and not printed, to warm the caches.
 *
 * A command is looked for on PATH.
 *
 * usage: interleave <rounds> NAME COMMAND [ARG...] [--- NAME COMMAND ...] */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

enum { MaxPrograms = 16 };

static double now_us(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

int main(int argc, char **argv)
{
    if (argc < 4) {
        fputs("usage: interleave <rounds> NAME COMMAND [ARG...] [--- NAME COMMAND ...]\n", stderr);
        return 2;
    }
    int rounds = atoi(argv[1]);
    char *names[MaxPrograms];
    char **commands[MaxPrograms];
    int count = 0;
    for (int i = 2; i < argc && count < MaxPrograms;) {
        names[count] = argv[i];
        commands[count] = &argv[i + 1];
        int j = i + 1;
        while (j < argc && strcmp(argv[j], "---") != 0)
            ++j;
        argv[j < argc ? j : argc] = NULL;
        ++count;
        i = j + 1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (int round = -1; round < rounds; ++round) {
        for (int k = 0; k < count; ++k) {
            int p = (k + (round < 0 ? 0 : round)) % count;
            double start = now_us();
            pid_t child;
            if (posix_spawnp(&child, commands[p][0], &actions, NULL, commands[p], environ) != 0) {
                perror(commands[p][0]);
                return 1;
            }
            int status;
            struct rusage usage;
            wait4(child, &status, 0, &usage);
            double took = now_us() - start;
            double cpu = usage.ru_utime.tv_sec * 1e6 + usage.ru_utime.tv_usec + usage.ru_stime.tv_sec * 1e6
                + usage.ru_stime.tv_usec;
            if (round >= 0)
                printf("%s %.1f %.1f\n", names[p], took, cpu);
        }
    }
    return 0;
}
