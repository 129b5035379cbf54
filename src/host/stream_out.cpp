// In a file of its own, so that the program, which never uses a stream,
// links none of the C++ streams.
#include "host/text_out.h"

#include <ostream>

void StreamOut::Put(std::string_view text) { stream_ << text; }

void StreamOut::Flush() { stream_.flush(); }

bool StreamOut::Good() const { return static_cast<bool>(stream_); }
