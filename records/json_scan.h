// A strict reader of one JSON text in memory, for reading records fast: the caller walks the
// values it wants and skips the rest, and every byte is checked as JSON demands (UTF-8 too),
// so that a damaged line is told from a record and a line cut short from other damage.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class JsonScanner {
public:
    enum class Fault { None, CutShort, NotJson };
    enum class Type { None, String, Number, Object, Array, Literal };

    JsonScanner(const char* begin, const char* end) : p_(begin), end_(end) {}

    // The kind of the next value, from its first character; None at the end of the text or
    // before a character no value starts with (reading on then reports the fault).
    Type Next();

    // Each reads the next value, which must be of its kind; false with the fault when the text
    // is not JSON there. A string is a view into the text, or into scratch where it had escapes.
    bool ReadString(std::string_view& text, std::string& scratch);
    // The number's text, as JSON writes numbers.
    bool ReadNumber(std::string_view& text);
    // true, false or null: the literal's first letter.
    bool ReadLiteral(char& letter);
    // Any value.
    bool Skip();
    // onMember(key) reads the member's value (the key's view lasts until it does) and returns
    // false only with the scanner's fault.
    template <typename OnMember>
    bool ReadObject(OnMember onMember);
    // onElement() reads one element, as onMember does.
    template <typename OnElement>
    bool ReadArray(OnElement onElement);

    // Only white space is left.
    bool AtEnd();
    Fault fault() const { return fault_; }

private:
    void SkipSpace();
    bool Fail(Fault fault);
    // At the end of the text: the value was cut short; else it is not JSON.
    bool FailHere() { return Fail(p_ >= end_ ? Fault::CutShort : Fault::NotJson); }
    bool Enter();
    // The expected character after any white space; TakeAtOnce: with none before it.
    bool Take(char expected);
    bool TakeAtOnce(char expected);
    bool ReadEscape(std::string& out);
    bool ReadHex4(uint32_t& value);
    bool SkipUtf8Sequence();
    bool Digits();

    const char* p_;
    const char* const end_;
    Fault fault_ = Fault::None;
    int depth_ = 0;
    std::string keyScratch_;
    std::string skipScratch_;
};

template <typename OnMember>
bool JsonScanner::ReadObject(OnMember onMember) {
    if (!Enter() || !Take('{')) {
        return false;
    }
    SkipSpace();
    if (p_ < end_ && *p_ == '}') {
        ++p_;
        --depth_;
        return true;
    }
    for (;;) {
        std::string_view key;
        if (Next() != Type::String) {
            return FailHere();
        }
        if (!ReadString(key, keyScratch_) || !Take(':') || !onMember(key)) {
            return false;
        }
        SkipSpace();
        if (p_ < end_ && *p_ == ',') {
            ++p_;
            continue;
        }
        if (!Take('}')) {
            return false;
        }
        --depth_;
        return true;
    }
}

template <typename OnElement>
bool JsonScanner::ReadArray(OnElement onElement) {
    if (!Enter() || !Take('[')) {
        return false;
    }
    SkipSpace();
    if (p_ < end_ && *p_ == ']') {
        ++p_;
        --depth_;
        return true;
    }
    for (;;) {
        if (!onElement()) {
            return false;
        }
        SkipSpace();
        if (p_ < end_ && *p_ == ',') {
            ++p_;
            continue;
        }
        if (!Take(']')) {
            return false;
        }
        --depth_;
        return true;
    }
}
