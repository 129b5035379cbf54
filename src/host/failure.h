// Failures carry the system's own message text. The core throws them; the
// only place that catches them is RunGuarded, which the window's guard and
// the terminal run build on.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

// The message is kept as the byte string it was made from: a line of a file
// quoted in it may hold a NUL, which what() would end at.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message) : std::runtime_error(message), message_(message) { }
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};

// Runs one step. A Failure that leaves it (or a failed allocation, reported
// as "Out of memory") goes to report with its message; the caller goes on.
// Returns whether the step ran to its end.
bool RunGuarded(const std::function<void()>& step, const std::function<void(const std::string& message)>& report);

// The message for a file-system error number, as the file operations report
// it. path lets ENOENT tell a missing file from a missing directory.
std::string FileErrorMessage(int errorNumber, const std::string& path = {});

[[noreturn]] void FailFileError(int errorNumber, const std::string& path = {});
