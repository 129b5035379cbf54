#include "exchange/component_scan.h"

#include "exchange/content_line.h"
#include "host/failure.h"
#include "host/translate.h"

#include <string>
#include <vector>

namespace {

// The start of a logical line, unfolded, as far as telling BEGIN and END
// and the component's name needs: longer lines are cut, so that no line is
// kept or scanned again whatever its length.
constexpr std::size_t KeptLength = 80;

// The longest line a piece holds: far more than a message's 255 bytes.
constexpr std::size_t MaxLineLength = std::size_t {64} << 10;

enum class LineKind { Other, Begin, End };

struct LineStart {
    LineKind Kind = LineKind::Other;
    std::string_view Name; // the property's name as written, cut at KeptLength
    bool Calendar = false; // BEGIN:VCALENDAR or END:VCALENDAR
    bool Event = false;    // BEGIN:VEVENT or END:VEVENT
    bool HasValue = false; // a line without a ":" is no property
};

LineStart Tell(std::string_view kept)
{
    LineStart line;
    const std::size_t colon = kept.find(':');
    const std::size_t head = std::min(colon, kept.find(';'));
    line.Name = kept.substr(0, head);
    if (colon == std::string_view::npos)
        return line;
    line.HasValue = true;
    if (SameName(line.Name, "BEGIN"))
        line.Kind = LineKind::Begin;
    else if (SameName(line.Name, "END"))
        line.Kind = LineKind::End;
    std::string_view value = kept.substr(colon + 1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    line.Calendar = SameName(value, "VCALENDAR");
    line.Event = SameName(value, "VEVENT");
    return line;
}

// Follows the nesting line by line and cuts the text into pieces.
class Scanner {
public:
    Scanner(std::string_view text, std::initializer_list<KeptProperty> kept,
            const std::function<void(std::string_view)>& take)
        : text_(text),
          kept_(kept),
          take_(take)
    {
    }

    void Run()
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
            take_(piece_);
    }

private:
    // The logical line from byte from up to byte to.
    void Line(const LineStart& line, std::size_t from, std::size_t to)
    {
        const std::string_view whole = text_.substr(from, to - from);
        switch (line.Kind) {
        case LineKind::Begin:
            Begin(line, whole);
            break;
        case LineKind::End:
            if (depth_ > 0)
                End(whole);
            break;
        case LineKind::Other:
            if (pieceDepth_ > 0 && !InsideEvent() && line.HasValue && Kept(line.Name))
                Append(whole);
            break;
        }
    }

    // A component inside an event (an alarm) is left out of the piece with
    // all it holds: nothing of it is read.
    bool InsideEvent() const { return eventDepth_ > 0 && depth_ > eventDepth_; }

    void Begin(const LineStart& line, std::string_view whole)
    {
        if (++depth_ > MaxNesting)
            throw Failure(Tr("Invalid file format"));
        if (pieceDepth_ == 0 && !(depth_ == 1 && line.Calendar)) {
            pieceDepth_ = depth_;
            piece_.clear();
        }
        if (pieceDepth_ > 0 && !InsideEvent()) {
            Append(whole);
            if (line.Event && eventDepth_ == 0)
                eventDepth_ = depth_;
        }
        taken_.resize(static_cast<std::size_t>(depth_) * kept_.size(), 0);
    }

    void End(std::string_view whole)
    {
        if (pieceDepth_ > 0 && !InsideEvent())
            Append(whole);
        if (depth_ == eventDepth_)
            eventDepth_ = 0;
        taken_.resize(static_cast<std::size_t>(depth_ - 1) * kept_.size());
        if (depth_ == pieceDepth_) {
            take_(piece_);
            pieceDepth_ = 0;
        }
        --depth_;
    }

    // A line goes into the piece as it is, or, when it is longer than any
    // reader of it reads, its first MaxLineLength bytes up to a character's
    // start: the parser's copies of a line of megabytes would take many
    // times its size.
    void Append(std::string_view line)
    {
        if (line.size() <= MaxLineLength) {
            piece_.append(line);
            return;
        }
        std::size_t cut = MaxLineLength;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        line = line.substr(0, cut);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
            line.remove_suffix(1);
        piece_.append(line).append("\n");
    }

    // Whether the property goes into the piece: one the reader reads, as
    // often as it reads it in the component that is open. In place of the
    // first one too many goes its Beyond line.
    bool Kept(std::string_view name)
    {
        int* taken = taken_.data() + static_cast<std::size_t>(depth_ - 1) * kept_.size();
        std::size_t i = 0;
        for (const KeptProperty& property : kept_) {
            if (SameName(name, property.Name)) {
                const int count = taken[i]++;
                if (count == property.Count && property.Beyond)
                    piece_.append(property.Beyond).append("\n");
                return count < property.Count;
            }
            ++i;
        }
        return false;
    }

    std::string_view text_;
    std::initializer_list<KeptProperty> kept_;
    const std::function<void(std::string_view)>& take_;
    std::string piece_;
    std::vector<int> taken_; // for each open component, how many of each kept property it has had
    int depth_ = 0;
    int pieceDepth_ = 0; // the depth of the piece's own BEGIN; 0 outside one
    int eventDepth_ = 0; // the depth of the event open in the piece; 0 outside one
};

} // namespace

void ForEachStandaloneComponent(std::string_view text, std::initializer_list<KeptProperty> kept,
                                const std::function<void(std::string_view piece)>& take)
{
    Scanner(text, kept, take).Run();
}
