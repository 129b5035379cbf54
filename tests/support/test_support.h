// Guards and fixtures shared by the tests: a fixed clock, fixed regional
// settings, a temporary folder, and small file helpers. Event files are built
// with event_files.h.
#pragma once

#include "host/clock.h"
#include "host/regional.h"
#include "host/text_out.h"
#include "support/event_files.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether the tests, and so the program they start, are built with
// AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool AddressSanitized = true;
#else
inline constexpr bool AddressSanitized = false;
#endif

// Fixes the clock at a date and time until the guard ends.
class FixedClock {
public:
    FixedClock(int year, int month, int day, int hours = 12, int minutes = 0, int seconds = 0, int hundredths = 0);
    ~FixedClock();
    void Set(int year, int month, int day, int hours = 12, int minutes = 0, int seconds = 0, int hundredths = 0);
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

private:
    ClockReading reading_;
    ClockSource previous_;
};

// Fixes the regional date order and separator, as the date field and the
// date text read them, until the guard ends.
class FixedRegionalDates {
public:
    explicit FixedRegionalDates(DateSettings settings);
    ~FixedRegionalDates();
    FixedRegionalDates(const FixedRegionalDates&) = delete;
    FixedRegionalDates& operator=(const FixedRegionalDates&) = delete;

private:
    DateSettings previous_;
};

// Sets or unsets an environment variable until the guard ends.
class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        Set(value);
    }
    ~EnvironmentGuard() { Set(old_); }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    void Set(const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};

// A fresh folder under /tmp, removed with everything in it when the guard
// ends, also folders that a test has closed to their owner.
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

// Terminal text kept in a string, read back with str() as from a
// std::ostringstream.
class StringOut final : public TextOut {
public:
    void Flush() override { }
    bool Good() const override { return true; }
    const std::string& str() const { return text_; }
    void str(std::string text) { text_ = std::move(text); }

private:
    void Put(std::string_view text) override { text_ += text; }
    std::string text_;
};

void WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);
bool Exists(const std::string& path);

// Writes a settings file of these lines, each ended with CR LF.
void WriteSettingsLines(const std::string& path, const std::vector<std::string>& lines);

// The message of the Failure that action throws; "no failure" when it runs
// to its end.
std::string FailureOf(const std::function<void()>& action);

// How RunInChild runs its child.
struct ChildOptions {
    // Drop to the unprivileged person 65534, without supplementary groups,
    // when the tests run as root, so that permission bits count.
    bool Unprivileged = false;
    // A child still running after this many seconds is ended by SIGALRM,
    // reported as "did not end"; 0 for no limit.
    unsigned AlarmSeconds = 0;
    // How far the child's data may grow beyond what it has at the fork, in
    // megabytes, so that a reader that never meets an end fails instead of
    // filling the memory; 0 for no limit.
    unsigned DataLimitMb = 0;
};

// Runs fn in a child process and returns the text fn returned; "did not end"
// when the alarm stopped it, or "child failed: " and why (what it threw, or
// "ended by signal N"). The child always ends with fn, also when fn throws,
// so no test runs twice. An EXPECT inside fn counts only in the child:
// report through the text.
std::string RunInChild(const std::function<std::string()>& fn, const ChildOptions& options = {});
