// Guards and fixtures shared by the tests: a fixed clock, fixed regional
// settings, a temporary folder, and small file helpers.
#pragma once

#include "host/clock.h"

#include <string>
#include <string_view>
#include <functional>

// Fixes the clock at a date and time until the guard ends.
class FixedClock {
public:
    FixedClock(int year, int month, int day, int hours = 12, int minutes = 0, int seconds = 0,
               int hundredths = 0);
    ~FixedClock();
    void Set(int year, int month, int day, int hours = 12, int minutes = 0, int seconds = 0,
             int hundredths = 0);
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
private:
    ClockReading reading_;
    ClockSource previous_;
};

// A fresh folder under /tmp, removed with everything in it when the guard ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
private:
    std::string path_;
};

void WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);
bool Exists(const std::string& path);

// The message of the Failure that action throws; "no failure" when it runs
// to its end.
std::string FailureOf(const std::function<void()>& action);

// Runs fn in a child process that has dropped to an unprivileged user when
// the tests run as root, so that permission bits count. Returns the text the
// child wrote to its pipe (through the given callback's result).
std::string RunUnprivileged(const std::function<std::string()>& fn);
