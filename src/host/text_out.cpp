/*
 * Writes terminal text to a descriptor through a held string that Put fills and Flush empties.
 * StandardOutput and StandardError each hand out one DescriptorOut, made on first use and flushed
 * by its destructor at a normal exit. good_ turns false at the first failed write and stays so,
 * and later text is dropped.
 */
#include "host/text_out.h"

#include <cerrno>
#include <charconv>
#include <unistd.h>

namespace {

class DescriptorOut final : public TextOut {
public:
    explicit DescriptorOut(int fd, bool holdLines) : fd_(fd), holdLines_(holdLines && !::isatty(fd)) { }
    ~DescriptorOut() { Flush(); }
    DescriptorOut(const DescriptorOut&) = delete;
    DescriptorOut& operator=(const DescriptorOut&) = delete;
    void Flush() override
    {
        std::string_view rest = held_;
        while (good_ && !rest.empty()) {
            const ssize_t written = ::write(fd_, rest.data(), rest.size());
            if (written < 0 && errno == EINTR)
                continue;
            // A write may take only part of the text, and the rest goes round again; a count of 0
            // ends the loop as a failure.
            if (written <= 0)
                good_ = false;
            else
                rest.remove_prefix(static_cast<std::size_t>(written));
        }
        // Text that could not be written is dropped, as later text would
        // be; the state tells the caller.
        held_.clear();
    }
    bool Good() const override { return good_; }

private:
    void Put(std::string_view text) override
    {
        held_ += text;
        // A flush sends everything held, including text after the last line end.
        if (held_.size() >= Buffer || (!holdLines_ && text.find('\n') != std::string_view::npos))
            Flush();
    }

    static constexpr std::size_t Buffer = 8192;
    const int fd_;
    const bool holdLines_;
    bool good_ = true;
    std::string held_;
};

} // namespace

TextOut& TextOut::operator<<(int number)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
}

TextOut& StandardOutput()
{
    static DescriptorOut out(STDOUT_FILENO, true);
    return out;
}

TextOut& StandardError()
{
    static DescriptorOut err(STDERR_FILENO, false);
    return err;
}
