// Where terminal text goes, in the program and in the window part alike:
// the standard output or standard error, written with write(2) through a
// small buffer (a test may put a string of its own in their place).
//
// The program itself never starts the C++ streams: their start builds the
// C++ locale, which takes longer than testing a file, and a terminal run
// would pay for it on every login. Only text goes through here, bytes as
// they stand; nothing depends on a locale.
#pragma once

#include <string>
#include <string_view>

class TextOut {
public:
    TextOut& operator<<(std::string_view text)
    {
        Put(text);
        return *this;
    }
    TextOut& operator<<(const std::string& text) { return *this << std::string_view(text); }
    TextOut& operator<<(const char* text) { return *this << std::string_view(text); }
    TextOut& operator<<(char c) { return *this << std::string_view(&c, 1); }
    TextOut& operator<<(int number);

    // Hands what is held on to the descriptor or stream.
    virtual void Flush() = 0;
    // False once any text could not be written (a closed descriptor, a full
    // disk, a reader gone), as a stream's state turns bad.
    virtual bool Good() const = 0;
    explicit operator bool() const { return Good(); }

protected:
    ~TextOut() = default;
    virtual void Put(std::string_view text) = 0;
};

// The program's standard output: held until a flush or a full buffer, and
// line by line on a terminal, as the C library's standard output is.
TextOut& StandardOutput();
// The program's standard error: written at each flush. Every message is one
// line flushed at once, so its lines stay whole beside those of other
// processes.
TextOut& StandardError();
