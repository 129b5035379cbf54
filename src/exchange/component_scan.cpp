#include "exchange/component_scan.h"

#include "exchange/content_line.h"
#include "host/failure.h"
#include "host/translate.h"

#include <string>

namespace {

// The start of a logical line, unfolded, as far as telling BEGIN and END
// and the component's name needs: longer lines are cut, so that no line is
// kept or scanned again whatever its length.
constexpr std::size_t KeptLength = 80;

enum class LineKind { Other, Begin, End };

struct LineStart {
    LineKind Kind = LineKind::Other;
    bool Calendar = false; // BEGIN:VCALENDAR or END:VCALENDAR
};

LineStart Tell(std::string_view kept)
{
    LineStart line;
    const std::size_t colon = kept.find(':');
    const std::size_t head = std::min(colon, kept.find(';'));
    if (colon == std::string_view::npos)
        return line;
    const std::string_view name = kept.substr(0, head);
    if (SameName(name, "BEGIN"))
        line.Kind = LineKind::Begin;
    else if (SameName(name, "END"))
        line.Kind = LineKind::End;
    std::string_view value = kept.substr(colon + 1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    line.Calendar = SameName(value, "VCALENDAR");
    return line;
}

// Follows the nesting line by line and cuts the text into pieces.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) { }

    std::vector<std::string_view> Run()
    {
        std::size_t at = 0;
        std::size_t lineStart = 0;
        std::string kept;
        while (at < text_.size()) {
            std::size_t end = text_.find('\n', at);
            end = end == std::string_view::npos ? text_.size() : end + 1;
            std::string_view physical = text_.substr(at, end - at);
            const bool continues = at > 0 && (physical.front() == ' ' || physical.front() == '\t');
            if (!continues) {
                if (at > 0)
                    Line(Tell(kept), lineStart, at);
                kept.clear();
                lineStart = at;
            } else {
                physical.remove_prefix(1);
            }
            if (!physical.empty() && physical.back() == '\n')
                physical.remove_suffix(1);
            if (!physical.empty() && physical.back() == '\r')
                physical.remove_suffix(1);
            kept.append(physical.substr(0, KeptLength - std::min(kept.size(), KeptLength)));
            at = end;
        }
        if (!text_.empty())
            Line(Tell(kept), lineStart, text_.size());
        if (pieceDepth_ > 0)
            pieces_.push_back(text_.substr(pieceStart_));
        return std::move(pieces_);
    }

private:
    // The logical line from byte from up to byte to.
    void Line(LineStart line, std::size_t from, std::size_t to)
    {
        if (line.Kind == LineKind::Begin) {
            if (++depth_ > MaxNesting)
                throw Failure(Tr("Invalid file format"));
            if (pieceDepth_ == 0 && !(depth_ == 1 && line.Calendar)) {
                pieceDepth_ = depth_;
                pieceStart_ = from;
            }
        } else if (line.Kind == LineKind::End && depth_ > 0) {
            if (depth_ == pieceDepth_) {
                pieces_.push_back(text_.substr(pieceStart_, to - pieceStart_));
                pieceDepth_ = 0;
            }
            --depth_;
        }
    }

    std::string_view text_;
    std::vector<std::string_view> pieces_;
    int depth_ = 0;
    int pieceDepth_ = 0; // the depth of the piece's own BEGIN; 0 outside one
    std::size_t pieceStart_ = 0;
};

} // namespace

std::vector<std::string_view> StandaloneComponents(std::string_view text) { return Scanner(text).Run(); }
