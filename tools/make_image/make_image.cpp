// make_image: writes a repair image with pseudo-random segments for tests and
// demonstrations, and optionally each segment on its own for comparison.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/make_image/image_content.h"

namespace {

// Sets the length of sizes and the loop counts in ParseSizes and WriteFiles.
constexpr int kSegmentCount = 3;

// Documents the record layout that WriteRepairImage produces and the exit codes that main returns.
const char kUsage[] = R"(Usage: make_image [OPTION]... [FILE]
Write a repair image for the repair tool to FILE (default image_repair.bin):
three records, each an 8-byte header (the segment's number 1, 2 or 3 and its
size, both 32-bit, least significant byte first) followed by the segment's
bytes. The bytes are pseudo-random and depend only on the seed, the segment's
number and its size, so every run with the same options writes the same file.

Options:
  --sizes S1,S2,S3     the segments' sizes in bytes (default 2500,30000,12345)
  --seed N             seed of the content (default 1)
  --segment-dir DIR    also write each segment's bytes, without header, to
                         DIR/segment1.bin, DIR/segment2.bin, DIR/segment3.bin
                         (the names under which boardsim --save-dir saves them)
  -h, --help           display this help and exit

Exit status: 0 when the files were written, 1 when one could not be written,
2 on bad usage.

Example:
  make_image --sizes 100,2000,37 --seed 7 --segment-dir /tmp/sent image_repair.bin
)";

// Defaults that apply when an option is absent; each option overwrites only its own field.
struct ImageOptions {
    std::string path = "image_repair.bin";
    uint32_t sizes[kSegmentCount] = {2500, 30000, 12345};
    uint64_t seed = 1;
    std::string segment_dir;
};

bool ParseNumber(const std::string& text, uint64_t max, uint64_t& value) {
    // The first-character test refuses a sign or leading space, which strtoull would otherwise
    // accept.
    if (text.empty() || text[0] < '0' || text[0] > '9') {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    // Base 0 accepts decimal, 0x hex and leading-zero octal, so "010" means 8; errno catches
    // values too large for unsigned long long, and *end catches trailing text.
    unsigned long long parsed = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || parsed > max) {
        return false;
    }
    value = parsed;
    return true;
}

// Reads exactly three comma-separated sizes. For "100,2000,37", the first two finds hit commas and
// the third finds none, so the last piece runs to the end of the text.
bool ParseSizes(const std::string& text, uint32_t (&sizes)[kSegmentCount]) {
    size_t start = 0;
    for (int i = 0; i < kSegmentCount; ++i) {
        size_t comma = text.find(',', start);
        bool last = i + 1 == kSegmentCount;
        uint64_t size = 0;
        // The first two pieces must end at a comma and the last must not, so "1,2" and "1,2,3,4"
        // both fail; an empty piece fails in ParseNumber.
        if (last != (comma == std::string::npos) ||
            !ParseNumber(text.substr(start, comma - start), 0x7FFFFFFF, size)) {
            return false;
        }
        sizes[i] = static_cast<uint32_t>(size);
        start = comma + 1;
    }
    return true;
}

// Each test names one option, so only the branch for name acts. A failed --sizes may already have
// filled part of sizes, but parsing then ends with bad usage.
bool ApplyOption(const std::string& name, const std::string& value, ImageOptions& options,
                 std::string& error) {
    uint64_t seed = 0;
    if (name == "--sizes" && !ParseSizes(value, options.sizes)) {
        error = "--sizes needs three sizes S1,S2,S3: '" + value + "'";
        return false;
    }
    // The seed goes to a local first, so options.seed changes only when the whole value parsed;
    // any 64-bit value is accepted.
    if (name == "--seed" && !ParseNumber(value, UINT64_MAX, seed)) {
        error = "--seed needs a number: '" + value + "'";
        return false;
    }
    if (name == "--seed") {
        options.seed = seed;
    } else if (name == "--segment-dir") {
        options.segment_dir = value;
    }
    return true;
}

// Only exact matches count, so "--seedx" is not an option and is refused as an argument that
// starts with '-'.
bool IsKnownOption(const std::string& name) {
    return name == "--sizes" || name == "--seed" || name == "--segment-dir";
}

enum class Parsed { kRun, kHelp, kBad };

// Options come as "--name VALUE" or "--name=VALUE"; one word that is no option names the file.
Parsed ParseArguments(int argc, char** argv, ImageOptions& options, std::string& error) {
    // Allows one file name; a second plain word is refused below.
    bool have_path = false;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        // Help wins over any word after it, but an error in an earlier word is reported first.
        if (word == "-h" || word == "--help") {
            return Parsed::kHelp;
        }
        // Only the part before the first '=' is the name: "--seed=0x10" gives name "--seed" and
        // value "0x10", and a word without '=' is its own name.
        size_t equals = word.find('=');
        std::string name = word.substr(0, equals);
        if (IsKnownOption(name)) {
            // A spaced option given as the last word has no value to take.
            if (equals == std::string::npos && i + 1 >= argc) {
                error = "option '" + name + "' needs a value";
                return Parsed::kBad;
            }
            // argv[++i] takes the next word as the value, so the loop skips it, even when that
            // word starts with '-'.
            std::string value = equals != std::string::npos ? word.substr(equals + 1) : argv[++i];
            if (!ApplyOption(name, value, options, error)) {
                return Parsed::kBad;
            }
        } else if (word.empty() || word[0] == '-' || have_path) {
            error = "unexpected argument '" + word + "'";
            return Parsed::kBad;
        } else {
            options.path = word;
            have_path = true;
        }
    }
    return Parsed::kRun;
}

bool WriteFiles(const ImageOptions& options, std::string& error) {
    std::vector<std::vector<uint8_t>> segments;
    for (int number = 1; number <= kSegmentCount; ++number) {
        // All three segments are built before anything is written, so the separate files hold
        // exactly the bytes in the image.
        segments.push_back(MakeSegmentContent(options.seed, number, options.sizes[number - 1]));
    }
    if (!WriteRepairImage(options.path, segments, error)) {
        return false;
    }
    // Segment files are written only after the image succeeded. The folder is not created here, so
    // a missing folder makes the first write fail.
    for (int number = 1; number <= kSegmentCount && !options.segment_dir.empty(); ++number) {
        std::string path = options.segment_dir + "/segment" + std::to_string(number) + ".bin";
        if (!WriteBytesFile(path, segments[number - 1], error)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Returns 0 on success and also for --help, 2 for any parse error and 1 when a file could not be
// written, as the usage text states.
int main(int argc, char** argv) {
    ImageOptions options;
    std::string error;
    switch (ParseArguments(argc, argv, options, error)) {
        case Parsed::kHelp:
            std::fputs(kUsage, stdout);
            return 0;
        case Parsed::kBad:
            std::fprintf(stderr, "make_image: %s\nTry 'make_image --help' for more information.\n",
                         error.c_str());
            return 2;
        case Parsed::kRun:
            break;
    }
    if (!WriteFiles(options, error)) {
        std::fprintf(stderr, "make_image: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
