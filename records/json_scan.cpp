// The grammar is RFC 8259's; strings must be UTF-8 without overlong forms or surrogates, and
// escapes must not leave half a surrogate pair. Nesting is limited, so that no line can
// exhaust the stack.
#include "records/json_scan.h"

#include <array>

#include "records/utf8.h"

namespace {

// Each Enter counts one open object or array; the sixty-fifth nested level is refused as NotJson
// instead of recursing further.
constexpr int kDeepestNesting = 64;

// Bytes a string's plain run may hold: printable ASCII other than the quote and backslash.
constexpr std::array<bool, 256> PlainStringBytes() {
    // Controls below 0x20 and every byte from 0x80 up stay false, so the fast loop in ReadString
    // stops at them and the slower checks decide.
    std::array<bool, 256> plain = {};
    for (int byte = 0x20; byte < 0x80; ++byte) {
        plain[byte] = byte != '"' && byte != '\\';
    }
    return plain;
}
constexpr std::array<bool, 256> kPlain = PlainStringBytes();

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Encodes one code point as one to four UTF-8 bytes; ReadEscape passes only values up to 0x10FFFF
// with surrogates refused or already combined. Example: U+00E9 gives 0xC0|3 = C3 and 0x80|0x29 =
// A9.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

// Only peeks at the first character after white space and consumes nothing; t, f or n is reported
// as Literal even when the word that follows is none, leaving ReadLiteral to refuse it.
JsonScanner::Type JsonScanner::Next() {
    SkipSpace();
    if (p_ >= end_) {
        return Type::None;
    }
    switch (*p_) {
        case '"':
            return Type::String;
        case '{':
            return Type::Object;
        case '[':
            return Type::Array;
        case 't':
        case 'f':
        case 'n':
            return Type::Literal;
        default:
            return *p_ == '-' || IsDigit(*p_) ? Type::Number : Type::None;
    }
}

// Until the first escape the result is a view into the input; from then on the raw run before each
// escape and the decoded escape are appended to scratch, so text points into scratch and lasts
// only while scratch is unchanged.
bool JsonScanner::ReadString(std::string_view& text, std::string& scratch) {
    if (!Take('"')) {
        return false;
    }
    const char* const start = p_;
    const char* uncopied = p_;
    bool copying = false;
    for (;;) {
        while (p_ < end_ && kPlain[static_cast<unsigned char>(*p_)]) {
            ++p_;
        }
        // Running out before the closing quote is a line cut short, not damage.
        if (p_ >= end_) {
            return Fail(Fault::CutShort);
        }
        const unsigned char byte = static_cast<unsigned char>(*p_);
        if (byte == '"') {
            if (copying) {
                scratch.append(uncopied, p_);
                text = scratch;
            } else {
                text = std::string_view(start, static_cast<size_t>(p_ - start));
            }
            ++p_;
            return true;
        }
        if (byte == '\\') {
            if (!copying) {
                scratch.clear();
                copying = true;
            }
            scratch.append(uncopied, p_);
            if (!ReadEscape(scratch)) {
                return false;
            }
            uncopied = p_;
        } else if (byte >= 0xC2 && byte <= 0xDF && end_ - p_ >= 2 &&
                   (static_cast<unsigned char>(p_[1]) & 0xC0) == 0x80) {
            p_ += 2;  // the common case of a longer character: two bytes, Cyrillic
        } else if (byte < 0x20 || !SkipUtf8Sequence()) {
            return Fail(Fault::NotJson);
        }
    }
}

// Entered with p_ on the backslash and leaves p_ just past the escape, where ReadString resumes
// its raw run.
bool JsonScanner::ReadEscape(std::string& out) {
    ++p_;  // the backslash
    if (p_ >= end_) {
        return Fail(Fault::CutShort);
    }
    const char kind = *p_++;
    switch (kind) {
        case '"':
        case '\\':
        case '/':
            out += kind;
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
            break;
        default:
            return Fail(Fault::NotJson);
    }
    uint32_t code = 0;
    if (!ReadHex4(code)) {
        return false;
    }
    // A low surrogate with no high one before it is half a pair.
    if (code >= 0xDC00 && code <= 0xDFFF) {
        return Fail(Fault::NotJson);
    }
    if (code >= 0xD800 && code <= 0xDBFF) {
        // The low half follows at once: JSON allows no white space inside a string.
        uint32_t low = 0;
        if (!TakeAtOnce('\\') || !TakeAtOnce('u') || !ReadHex4(low)) {
            return false;
        }
        if (low < 0xDC00 || low > 0xDFFF) {
            return Fail(Fault::NotJson);
        }
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, code);
    return true;
}

// Exactly four hex digits of either case, most significant first; p_ ends after the fourth. Text
// ending before the fourth is CutShort, any other character NotJson.
bool JsonScanner::ReadHex4(uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i, ++p_) {
        if (p_ >= end_) {
            return Fail(Fault::CutShort);
        }
        const char c = *p_;
        const int digit = IsDigit(c)               ? c - '0'
                          : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                   : -1;
        if (digit < 0) {
            return Fail(Fault::NotJson);
        }
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return true;
}

// One character of two to four bytes, as Unicode's table of well-formed UTF-8 allows.
bool JsonScanner::SkipUtf8Sequence() {
    // kUtf8CutShort means the character's bytes run past end_, so the line counts as cut short
    // rather than damaged.
    const int length = Utf8CharacterLength(p_, end_);
    if (length == kUtf8CutShort) {
        return Fail(Fault::CutShort);
    }
    p_ += length;
    return length > 0;
}

// Checks the grammar without converting: an optional minus, a lone 0 or digits, an optional
// fraction and an optional exponent, each part needing a digit. For 0123 it stops after the 0 and
// returns 0; the 1 left over then fails whatever is read next.
bool JsonScanner::ReadNumber(std::string_view& text) {
    SkipSpace();
    const char* const start = p_;
    if (p_ < end_ && *p_ == '-') {
        ++p_;
    }
    if (p_ < end_ && *p_ == '0') {
        ++p_;
    } else if (!Digits()) {
        return false;
    }
    if (p_ < end_ && *p_ == '.') {
        ++p_;
        if (!Digits()) {
            return false;
        }
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        ++p_;
        if (p_ < end_ && (*p_ == '+' || *p_ == '-')) {
            ++p_;
        }
        if (!Digits()) {
            return false;
        }
    }
    text = std::string_view(start, static_cast<size_t>(p_ - start));
    return true;
}

// One digit or more.
bool JsonScanner::Digits() {
    // No digit at all is CutShort at the end of the text, else NotJson, so -, 1. and 1e at the end
    // are cut short while 1.x is not JSON.
    if (p_ >= end_ || !IsDigit(*p_)) {
        return FailHere();
    }
    while (p_ < end_ && IsDigit(*p_)) {
        ++p_;
    }
    return true;
}

// Picks the literal by its first letter, then requires each of its letters: tru at the end of the
// text is CutShort, trux is NotJson.
bool JsonScanner::ReadLiteral(char& letter) {
    SkipSpace();
    static constexpr std::string_view kLiterals[] = {"true", "false", "null"};
    for (std::string_view literal : kLiterals) {
        if (p_ >= end_ || *p_ != literal.front()) {
            continue;
        }
        for (char expected : literal) {
            if (p_ >= end_ || *p_ != expected) {
                return FailHere();
            }
            ++p_;
        }
        letter = literal.front();
        return true;
    }
    return FailHere();
}

// Reads and discards one value of any kind; nested objects and arrays recurse through ReadObject
// and ReadArray, whose depth limit bounds the recursion. Skipped strings are decoded into
// skipScratch_ and dropped.
bool JsonScanner::Skip() {
    std::string_view text;
    char letter = 0;
    switch (Next()) {
        case Type::String:
            return ReadString(text, skipScratch_);
        case Type::Number:
            return ReadNumber(text);
        case Type::Literal:
            return ReadLiteral(letter);
        case Type::Object:
            return ReadObject([this](std::string_view) { return Skip(); });
        case Type::Array:
            return ReadArray([this] { return Skip(); });
        case Type::None:
            break;
    }
    // None here means the end of the text or a character no value begins with.
    return FailHere();
}

bool JsonScanner::AtEnd() {
    SkipSpace();
    return p_ >= end_;
}

void JsonScanner::SkipSpace() {
    while (p_ < end_ && IsSpace(*p_)) {
        ++p_;
    }
}

// Keeps only the first fault, so failures met while the nested reads unwind cannot replace the
// cause; a cut-short string stays CutShort. Always returns false, so callers can return its
// result.
bool JsonScanner::Fail(Fault fault) {
    if (fault_ == Fault::None) {
        fault_ = fault;
    }
    return false;
}

// The depth rises before the bracket is taken and ReadObject and ReadArray lower it only on
// success, so after a failure depth_ stays raised.
bool JsonScanner::Enter() {
    return ++depth_ <= kDeepestNesting || Fail(Fault::NotJson);
}

bool JsonScanner::Take(char expected) {
    SkipSpace();
    return TakeAtOnce(expected);
}

// Used inside strings, where white space would be content rather than a separator.
bool JsonScanner::TakeAtOnce(char expected) {
    if (p_ < end_ && *p_ == expected) {
        ++p_;
        return true;
    }
    return FailHere();
}
