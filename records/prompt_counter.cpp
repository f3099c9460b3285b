// The exchange's lines are those boot_exchange.cpp writes to the transcript, in its order.
#include "records/prompt_counter.h"

#include <algorithm>

namespace {

// IsPrompt tests kFound5 through kFoundCapitalO as a range, so the prompt kinds must stay
// contiguous in this order.
enum LineKind : uint8_t {
    kOtherLine,
    kFound5,
    kFoundR,
    kFoundX,
    kFoundO,
    kFoundT,
    kFoundZ,
    kFoundCapitalO,
    kSendingA,
    kSendingU3,
    kFirstLoaderAddress,
    kMainImageAddress,
    kSize,
    kFirstLoader,
    kSendingP,
    kSendingFill,
};

// The nine prompts in the order kExchange's Found lines give them, indexed by PromptAfter.
constexpr char kPrompts[] = "55RXottZO";

// The whole exchange, line by line.
constexpr LineKind kExchange[] = {
    kFound5, kSendingA,      kFound5, kSendingU3,   kFoundR,           kFirstLoaderAddress,
    kSize,   kFirstLoader,   kFoundX, kSendingP,    kMainImageAddress, kSize,
    kFoundO, kFoundT,        kFoundT, kSendingFill, kMainImageAddress, kSize,
    kFoundZ, kFoundCapitalO,
};
constexpr int kExchangeLength = static_cast<int>(sizeof(kExchange) / sizeof(kExchange[0]));

bool IsPrompt(uint8_t kind) {
    return kind >= kFound5 && kind <= kFoundCapitalO;
}

LineKind PromptKind(char prompt) {
    switch (prompt) {
        case '5':
            return kFound5;
        case 'R':
            return kFoundR;
        case 'X':
            return kFoundX;
        case 'o':
            return kFoundO;
        case 't':
            return kFoundT;
        case 'Z':
            return kFoundZ;
        case 'O':
            return kFoundCapitalO;
        default:
            return kOtherLine;
    }
}

bool IsNumber(std::string_view text) {
    if (!text.empty() && text.front() == '-') {
        text.remove_prefix(1);
    }
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A Found line must be exactly Found 'c' with one character between the quotes, its kind coming
// from that character; a size line needs an optional minus and digits after its prefix; other
// lines must match a fixed text whole. Example: Found 'R' gives kFoundR, Found 'q' kOtherLine.
LineKind KindOf(std::string_view line) {
    constexpr std::string_view kFound = "Found '";
    constexpr std::string_view kSizeLine = "Sending size = ";
    if (line.size() == kFound.size() + 2 && line.substr(0, kFound.size()) == kFound &&
        line.back() == '\'') {
        return PromptKind(line[kFound.size()]);
    }
    if (line.substr(0, kSizeLine.size()) == kSizeLine) {
        return IsNumber(line.substr(kSizeLine.size())) ? kSize : kOtherLine;
    }
    static constexpr struct {
        std::string_view text;
        LineKind kind;
    } kSent[] = {
        {"Sending 'A'", kSendingA},
        {"Sending 'U3'", kSendingU3},
        {"Sending start adress = 0", kFirstLoaderAddress},
        {"Sending start adress = 80000004", kMainImageAddress},
        {"Sending First Loader", kFirstLoader},
        {"Sending 'p'", kSendingP},
        {"Sending 'FILL'", kSendingFill},
    };
    for (const auto& sent : kSent) {
        if (line == sent.text) {
            return sent.kind;
        }
    }
    return kOtherLine;
}

// Whether the lines are the exchange's first lines, in its order.
bool BeginExchange(const uint8_t* lines, int count) {
    // More lines than the exchange has can never begin it, while zero lines always do.
    return count <= kExchangeLength && std::equal(lines, lines + count, kExchange);
}

}  // namespace

void PromptCounter::Line(std::string_view line) {
    // Only lines starting Found or Sending are kept; those beyond kMostLines still raise count_
    // but are not stored.
    const bool maybeExchange = line.substr(0, 6) == "Found " || line.substr(0, 8) == "Sending ";
    if (!maybeExchange) {
        return;
    }
    if (count_ < kMostLines) {
        lines_[count_] = KindOf(line);
    }
    ++count_;
}

int PromptCounter::Seen() const {
    const int count = std::min(count_, kMostLines);
    // The lines are a beginning of the exchange followed by the whole exchange: a beginning no
    // longer than what follows it. Only one split fits: a second '5' always comes with 'U3'.
    int wholeFrom = -1;
    // split runs from the shortest beginning that leaves at most one exchange after it up to half
    // the lines. Example: 25 lines try split 5 first, where the first 5 must begin the exchange
    // and the last 20 must match all 20 of its lines.
    for (int split = std::max(0, count - kExchangeLength); 2 * split <= count; ++split) {
        if (BeginExchange(lines_, split) && BeginExchange(lines_ + split, count - split)) {
            wholeFrom = split;
            break;
        }
    }
    int end = count;
    if (wholeFrom < 0) {
        // Not a log this program writes: as far as its lines follow the exchange.
        wholeFrom = 0;
        // std::mismatch finds the first stored line that departs from the exchange. Example: kinds
        // Found 5, Sending A, Found R give end 2, so one prompt.
        end = static_cast<int>(
            std::mismatch(lines_, lines_ + std::min(count, kExchangeLength), kExchange).first -
            lines_);
    }
    return static_cast<int>(std::count_if(lines_ + wholeFrom, lines_ + end, IsPrompt));
}

// Fewer than four prompts is the first loader, exactly four the main image, five to seven the
// fill, eight or nine done: 3 gives FirstLoader, 6 gives Fill.
RunStage StageAfterPrompts(int prompts) {
    if (prompts < 4) {
        return RunStage::FirstLoader;
    }
    if (prompts == 4) {
        return RunStage::MainImage;
    }
    return prompts < 8 ? RunStage::Fill : RunStage::Done;
}

// Zero prompts seen waits for '5', four waits for 'o'; nine, or a negative count, gives '\0'.
char PromptAfter(int prompts) {
    return prompts >= 0 && prompts < kExchangePrompts ? kPrompts[prompts] : '\0';
}
