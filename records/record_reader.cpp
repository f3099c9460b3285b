/*
 * Streams records files to visitors. Open tries every path once, opening and closing it to keep
 * its identity, so that a file named again under another spelling is only reported as such. Read
 * then goes through the files in order, and ReadFile reopens each one, refuses it if its identity
 * has changed, and reads it in 1 MB pieces cut at line breaks. A line that spans pieces is
 * gathered in a carried buffer, up to kLongestRecordLine. LineSorter numbers every line, parses it
 * with one RecordLineReader kept from line to line, and tells each visitor whether the line is a
 * run inside the dates, a run outside them, or damage.
 */
#include "records/record_reader.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

namespace {

// Pieces large enough that a read costs little beside the lines it holds.
constexpr size_t kPieceSize = 1024 * 1024;

std::string CannotRead(const std::string& path, const std::string& reason) {
    return "cannot read '" + path + "': " + reason;
}

// Hands each line of a file, from 1, to the visitors.
class LineSorter {
public:
    LineSorter(const std::string& path, const DateRange& dates,
               const std::vector<RecordVisitor*>& visitors)
        : path_(path), dates_(dates), visitors_(visitors) {}

    // Every line advances the count, even an empty one, which reaches no visitor. An overlong line
    // is named as damage without being parsed.
    void Line(std::string_view text, bool tooLong) {
        const LinePlace place{path_, ++count_};
        if (tooLong) {
            // With kLongestRecordLine at 16 MB, 16 << 20 shifted right by 20 gives 16, so the
            // damage reads "longer than 16 MB".
            damage_ = "longer than " + std::to_string(kLongestRecordLine >> 20) + " MB";
        } else if (text.empty()) {
            return;
        } else if (reader_.Read(text, run_, damage_)) {
            const bool inside = dates_.Holds(run_.start);
            for (RecordVisitor* visitor : visitors_) {
                if (inside) {
                    visitor->Run(run_, place);
                } else {
                    visitor->OutsideDates(place);
                }
            }
            return;
        }
        for (RecordVisitor* visitor : visitors_) {
            visitor->Damaged(place, damage_);
        }
    }

    uint64_t count() const { return count_; }

private:
    const std::string& path_;
    const DateRange& dates_;
    const std::vector<RecordVisitor*>& visitors_;
    RecordLineReader reader_;
    RunFacts run_;
    std::string damage_;
    uint64_t count_ = 0;
};

}  // namespace

bool DateRange::Holds(const std::string& start) const {
    // "2026-12-16T06:50:20.920Z" gives "2026-12-16". Fixed-width YYYY-MM-DD text compares in the
    // same order as the days themselves, so plain string comparison is enough.
    const std::string_view day = std::string_view(start).substr(0, 10);
    return (since.empty() || day >= since) && (until.empty() || day <= until);
}

bool RecordsFiles::Open(const std::vector<std::string>& paths, std::string& error) {
    error.clear();
    files_.clear();
    // The first name of each file, by its identity.
    std::map<FileIdentity, std::string> named;
    for (const std::string& path : paths) {
        File file{path, FileIdentity(), std::string()};
        std::string reason;
        std::FILE* const stream = OpenRegularFile(path, file.identity, reason);
        if (stream == nullptr) {
            // A failed path does not stop the loop, so error collects one line for each file that
            // cannot be opened.
            error += (error.empty() ? "" : "\n") + CannotRead(path, reason);
            continue;
        }
        std::fclose(stream);
        // emplace keeps the first path seen for an identity. A later path with the same identity
        // gets that first path as its sameAs.
        const auto first = named.emplace(file.identity, path);
        if (!first.second) {
            file.sameAs = first.first->second;
        }
        files_.push_back(file);
    }
    return error.empty();
}

bool RecordsFiles::Read(const DateRange& dates, const std::vector<RecordVisitor*>& visitors,
                        std::string& error) {
    for (const File& file : files_) {
        if (!file.sameAs.empty()) {
            for (RecordVisitor* visitor : visitors) {
                visitor->FileNamedAgain(file.path, file.sameAs);
            }
        } else if (!ReadFile(file, dates, visitors, error)) {
            return false;
        }
    }
    return true;
}

bool RecordsFiles::ReadFile(const File& file, const DateRange& dates,
                            const std::vector<RecordVisitor*>& visitors, std::string& error) {
    const std::string& path = file.path;
    FileIdentity identity;
    std::string reason;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(OpenRegularFile(path, identity, reason),
                                                           &std::fclose);
    if (!stream) {
        error = CannotRead(path, reason);
        return false;
    }
    // Another file put in its place since it was opened is not read as the one identified.
    if (identity != file.identity) {
        error = CannotRead(path, "it was replaced while the report ran");
        return false;
    }
    LineSorter lines(path, dates, visitors);
    std::vector<char> piece(kPieceSize);
    // The beginning of a line that goes on in the next piece.
    std::string carried;
    bool tooLong = false;
    // Once tooLong is set it stays set until the line's end. The carried text is swapped with an
    // empty string, which also gives back its memory, so no more than kLongestRecordLine is ever
    // held.
    auto carry = [&](const char* from, const char* to) {
        const size_t length = static_cast<size_t>(to - from);
        tooLong = tooLong || carried.size() + length > kLongestRecordLine;
        if (tooLong) {
            std::string().swap(carried);
        } else {
            carried.append(from, length);
        }
    };
    for (;;) {
        const size_t got = std::fread(piece.data(), 1, piece.size(), stream.get());
        const char* next = piece.data();
        const char* const end = next + got;
        while (next < end) {
            const char* lineEnd =
                static_cast<const char*>(std::memchr(next, '\n', static_cast<size_t>(end - next)));
            if (lineEnd == nullptr) {
                carry(next, end);
                break;
            }
            // A line that lies wholly inside the piece is passed as a view into it, without being
            // copied.
            if (carried.empty() && !tooLong) {
                lines.Line(std::string_view(next, static_cast<size_t>(lineEnd - next)), false);
            } else {
                carry(next, lineEnd);
                lines.Line(carried, tooLong);
                carried.clear();
                tooLong = false;
            }
            next = lineEnd + 1;
        }
        // A short read means the end of the file or an error. ferror below tells the two apart.
        if (got < piece.size()) {
            break;
        }
    }
    if (std::ferror(stream.get())) {
        // errno may be left at 0 after a failed fread, in which case EIO names the failure.
        error = CannotRead(path, std::strerror(errno != 0 ? errno : EIO));
        return false;
    }
    // A last line without its end: a record's line that was being written when the file was
    // copied, or a torn one.
    if (!carried.empty() || tooLong) {
        lines.Line(carried, tooLong);
    }
    // The count includes empty lines and overlong ones.
    for (RecordVisitor* visitor : visitors) {
        visitor->FileRead(path, lines.count());
    }
    return true;
}
