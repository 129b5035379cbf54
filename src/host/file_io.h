// Whole-file reads and safe replacement of a file. Every failure is a
// Failure with the message of its cause.
#pragma once

#include <string>
#include <string_view>

// Reads at most maxBytes from the start of the file. openForWriting asks for
// read and write access, as event files are opened, so a file that may not be
// written cannot be read this way either.
std::string ReadFileBytes(const std::string& path, bool openForWriting, std::size_t maxBytes);

// The same into the caller's buffer; returns the number of bytes read. A
// regular file is read up to its size without a further read for its end.
std::size_t ReadFileInto(const std::string& path, bool openForWriting, char* buffer, std::size_t capacity);

// Replaces the file's content with bytes, never leaving a half-written file:
// the new content goes to a file beside the target, is flushed to disk (unless
// flushToDisk is false, for measurements) and is renamed over the target. An
// existing target that may not be written fails with "File access denied" and
// keeps its permission bits otherwise; a symbolic link is followed.
void ReplaceFile(const std::string& path, std::string_view bytes, bool flushToDisk = true);
