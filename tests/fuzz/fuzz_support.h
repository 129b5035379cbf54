// Shared by the fuzz targets: a check that stops the run with what failed
// (libFuzzer keeps the input), files held in memory, and a scratch folder on
// a memory file system.
#pragma once

#include "host/clock.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);                        \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

// A file whose bytes live in memory; Path() names it like any file, and it
// is a regular file to the readers.
class MemoryFile {
public:
    MemoryFile() : fd_(::memfd_create("fuzz", 0)) { FUZZ_CHECK(fd_ >= 0); }
    void Set(std::string_view bytes)
    {
        FUZZ_CHECK(::ftruncate(fd_, 0) == 0);
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t written = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            FUZZ_CHECK(written > 0);
            done += static_cast<std::size_t>(written);
        }
    }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

// A folder of its own under /dev/shm (or /tmp), removed at exit.
inline const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        std::string pattern
            = std::filesystem::exists("/dev/shm") ? "/dev/shm/dayspur-fuzz-XXXXXX" : "/tmp/dayspur-fuzz-XXXXXX";
        FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        static std::string made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return pattern;
    }();
    return folder;
}

inline std::string ReadWhole(const std::string& path)
{
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, got);
        std::fclose(file);
    }
    return bytes;
}

// The clock reads 10 March 1997, noon, in every run.
inline void FixTheClock()
{
    SetClockSource([] { return ClockReading {1997, 3, 10, 12, 0, 0, 0}; });
}
