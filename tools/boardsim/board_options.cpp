/*
 * Turns boardsim's command line into BoardOptions using getopt_long over long options only, with
 * -h as the single short option. ApplyOption maps each option id either to a field, to a number
 * read through ParseUnsignedArg within an option-specific limit, or to one of the fault adders
 * from boot_script, which fill options.faults. Number errors come back prefixed with the option's
 * name. ParseBoardOptions resets getopt's scan on each call and returns help, bad usage or run;
 * BoardUsageText holds the help text.
 */
#include "tools/boardsim/board_options.h"

#include <getopt.h>

#include "tools/boardsim/arg_text.h"
#include "tools/boardsim/boot_script.h"

namespace {

// One hour in milliseconds, one day in seconds and a million boards; every limit fits in an int,
// so the cast in ParseIntArg cannot overflow.
constexpr uint64_t kMaxMilliseconds = 3600 * 1000;
constexpr uint64_t kMaxSeconds = 24 * 3600;
constexpr uint64_t kMaxBoards = 1000000;

// Ids start at 256, above any character value, so none can collide with 'h' or with the '?' that
// getopt_long returns for errors.
enum OptionId {
    kLink = 256,
    kPaced,
    kStartDelay,
    kTimeout,
    kKeyTimeout,
    kOpenTimeout,
    kSaveDir,
    kExpectSizes,
    kNoise,
    kSilentAt,
    kWrongByteAt,
    kIdTextAt,
    kHangupInSegment,
    kBoards,
    kSwapTime,
    kReplug,
    kFaultEvery,
};

// A null flag pointer makes getopt_long return each entry's id, and the all-zero entry ends the
// table as getopt_long requires.
const struct option kLongOptions[] = {
    {"link", required_argument, nullptr, kLink},
    {"paced", no_argument, nullptr, kPaced},
    {"start-delay", required_argument, nullptr, kStartDelay},
    {"timeout", required_argument, nullptr, kTimeout},
    {"key-timeout", required_argument, nullptr, kKeyTimeout},
    {"open-timeout", required_argument, nullptr, kOpenTimeout},
    {"save-dir", required_argument, nullptr, kSaveDir},
    {"expect-sizes", required_argument, nullptr, kExpectSizes},
    {"noise", required_argument, nullptr, kNoise},
    {"silent-at", required_argument, nullptr, kSilentAt},
    {"wrong-byte-at", required_argument, nullptr, kWrongByteAt},
    {"id-text-at", required_argument, nullptr, kIdTextAt},
    {"hangup-in-segment", required_argument, nullptr, kHangupInSegment},
    {"boards", required_argument, nullptr, kBoards},
    {"swap-time", required_argument, nullptr, kSwapTime},
    {"replug", no_argument, nullptr, kReplug},
    {"fault-every", required_argument, nullptr, kFaultEvery},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// On failure, the error is prefixed with the option's name: "--timeout 90000" gives "--timeout:
// number out of range: '90000' (at most 86400)".
bool ParseIntArg(const char* name, const std::string& arg, uint64_t max, int& value,
                 std::string& error) {
    uint64_t parsed = 0;
    if (!ParseUnsignedArg(arg, max, parsed, error)) {
        error = std::string("--") + name + ": " + error;
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

// Requires exactly three comma-separated sizes: a comma must follow every size but the last. "1,2"
// fails at the second size, where no comma is found, and "1,2,3,4" fails at the third, where one
// is. The last piece runs to the end of the text, because npos minus start covers the rest. An
// empty piece such as the middle one in "1,,3" is rejected by ParseUnsignedArg. Each size is
// capped at kMaxSegmentSize.
bool ParseSizes(const std::string& arg, std::array<uint32_t, 3>& sizes, std::string& error) {
    size_t start = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        size_t comma = arg.find(',', start);
        bool last = i + 1 == sizes.size();
        if (last != (comma == std::string::npos)) {
            error = "--expect-sizes needs three sizes S1,S2,S3: '" + arg + "'";
            return false;
        }
        uint64_t size = 0;
        if (!ParseUnsignedArg(arg.substr(start, comma - start), kMaxSegmentSize, size, error)) {
            error = "--expect-sizes: " + error;
            return false;
        }
        sizes[i] = static_cast<uint32_t>(size);
        start = comma + 1;
    }
    return true;
}

// Flags and paths are stored directly, and a repeated scalar option keeps its last value; the
// fault options are left to the adders.
bool ApplyOption(int id, const std::string& arg, BoardOptions& options, std::string& error) {
    switch (id) {
        case kLink:
            options.link_path = arg;
            return true;
        case kPaced:
            options.paced = true;
            return true;
        case kStartDelay:
            return ParseIntArg("start-delay", arg, kMaxMilliseconds, options.start_delay_ms, error);
        case kTimeout:
            return ParseIntArg("timeout", arg, kMaxSeconds, options.timeout_s, error);
        case kKeyTimeout:
            return ParseIntArg("key-timeout", arg, kMaxSeconds, options.key_timeout_s, error);
        case kOpenTimeout:
            return ParseIntArg("open-timeout", arg, kMaxSeconds, options.open_timeout_s, error);
        case kSaveDir:
            options.save_dir = arg;
            return true;
        case kExpectSizes:
            options.check_sizes = true;
            return ParseSizes(arg, options.expected_sizes, error);
        case kNoise:
            return AddNoise(arg, options.faults, error);
        case kSilentAt:
            return AddSilentAt(arg, options.faults, error);
        case kWrongByteAt:
            return AddWrongByteAt(arg, options.faults, error);
        case kIdTextAt:
            return AddIdTextAt(arg, options.faults, error);
        case kHangupInSegment:
            return AddHangupInSegment(arg, options.faults, error);
        case kBoards:
            return ParseIntArg("boards", arg, kMaxBoards, options.boards, error);
        case kSwapTime:
            return ParseIntArg("swap-time", arg, kMaxMilliseconds, options.swap_time_ms, error);
        case kReplug:
            options.replug = true;
            return true;
        case kFaultEvery:
            return ParseIntArg("fault-every", arg, kMaxBoards, options.fault_every, error);
        // getopt_long returns '?' for an unknown option or a missing argument, and that lands
        // here; the error text is left empty because getopt_long, by default, prints its own
        // message.
        default:
            error.clear();
            return false;
    }
}

}  // namespace

ParseOutcome ParseBoardOptions(int argc, char** argv, BoardOptions& options, std::string& error) {
    // Restarts the scan at argv[1], so that a second call parses its own argv from the start
    // rather than continuing from where the last call stopped.
    optind = 1;
    for (;;) {
        int id = getopt_long(argc, argv, "h", kLongOptions, nullptr);
        if (id == -1) {
            break;
        }
        // Help is returned at once, and later arguments are not examined; options before it have
        // already been applied, and a bad option before it gives bad usage instead.
        if (id == 'h') {
            return ParseOutcome::kHelp;
        }
        // optarg is null for options that take no argument, so they receive an empty string.
        if (!ApplyOption(id, optarg != nullptr ? optarg : "", options, error)) {
            return ParseOutcome::kBadUsage;
        }
    }
    // getopt_long moves non-option arguments to the end, so anything left from optind onwards is a
    // stray argument, and the first one is reported.
    if (optind < argc) {
        error = std::string("unexpected argument '") + argv[optind] + "'";
        return ParseOutcome::kBadUsage;
    }
    return ParseOutcome::kRun;
}

// The raw literal has static storage, so the returned pointer stays valid for the whole program.
const char* BoardUsageText() {
    return R"(Usage: boardsim [OPTION]...
Simulate the serial boot monitor of the terminal's board on a pseudo-terminal,
so that the repair tool can be run and tested without a board.

boardsim opens a pseudo-terminal with a raw line (no echo, no translation),
prints "PTY <slave path>" as the first line on standard output and waits for
a host to open the slave as its serial port. Then it plays the monitor's side
of the boot exchange: it sends the prompts
  1 '5'   2 '5'   3 'R'   4 'X'   5 'o'   6 't'   7 't'   8 'Z'   9 'O'
and before each next prompt reads and checks what the host must send:
  after 1: 'A'
  after 2: 'U' '3'
  after 3: address 0, size S1, then the S1 bytes of segment 1
  after 4: 'p', address 0x80000004, size S2 (the host first asks its operator)
  after 5: the S2 bytes of segment 2
  after 6: nothing
  after 7: "Fill", address 0x80000004, size S3
  after 8: the S3 bytes of segment 3
  after 9: nothing; the host closes the port
Addresses and sizes are 4 bytes, least significant first; a size above
67108864 counts as a broken size field. A host that opens the slave and
closes it again within the start delay (a port scan) starts nothing:
boardsim waits for the next open. One line per step goes to standard error,
then a summary.

Options:
  --link PATH          also make PATH a symbolic link to the slave (an old link
                         there is replaced); the link is removed at exit
  --paced              pace both directions at the line rate of 115200 8N1
                         (11520 bytes/s); without it bytes pass as fast as the
                         pseudo-terminal takes them. The pseudo-terminal holds
                         about 20 KB, so a host's writes can end up to some
                         1.8 s before the paced board has taken their bytes
  --start-delay MS     wait MS milliseconds after the host has opened the slave
                         before the first byte (default 100)
  --timeout SEC        limit on each step's wait for the host's bytes, and on
                         the waits for the host to close the port at the end
                         (default 120; 0: no limit)
  --key-timeout SEC    limit on the wait after prompt 4, while the host asks its
                         operator (default 0: no limit)
  --open-timeout SEC   limit on the wait for the host to open the slave
                         (default 0: no limit)
  --save-dir DIR       save each segment received whole to DIR/segment1.bin,
                         DIR/segment2.bin, DIR/segment3.bin (DIR is created)
  --expect-sizes S1,S2,S3
                       the host must announce exactly these segment sizes
  -h, --help           display this help and exit

A repair bench (several boards one after the other on the same port):
  --boards N           play N boards in turn (default 1; 0: until killed); each
                         starts like the first: it waits for the host to hold
                         the port open, then the start delay, then prompt 1.
                         Segments are saved to DIR/board<N>/ then
  --swap-time MS       the line stays silent MS milliseconds between the end of
                         one board and the next (default 3000)
  --replug             each next board comes on a new pseudo-terminal, as when
                         the adapter is pulled out and plugged in again: the
                         old slave disappears, a new "PTY <slave path>" line is
                         printed and the link points to the new slave. A board
                         after a hang-up always comes this way
  --fault-every K      the injected fault applies to every K-th board only;
                         the others complete (default: to every board)

Fault injection (N is a prompt number 1 to 9, K a segment number 1 to 3):
  --noise TEXT         send TEXT before the first prompt, e.g. a banner; it
                         must not contain '5'
  --silent-at N        send nothing in place of prompt N
  --wrong-byte-at N[:BYTE]
                       send BYTE (default '?') in place of prompt N
  --id-text-at N:TEXT  send TEXT in place of prompt N, as an identification
  --hangup-in-segment K[:OFFSET]
                       close the line after OFFSET bytes of segment K (default
                         half of it; past its end: after its last byte)
Only one of the last four may be given. After the silence, the wrong byte or
the text boardsim sends nothing more and waits for the host to give up and
close the port. TEXT and BYTE take the C escapes \r \n \t \\ \xHH and \NNN,
so "\r" and "\x0d" are both a carriage return. A BYTE or TEXT must not begin
with the prompt byte that it replaces.

Exit status (with several boards: 0 when every board ended as planned, with
the exchange completed or stopped at its injected fault; else the status of
the first board that did not):
  0  the host completed the exchange correctly and closed the port (or still
       held it open when --timeout ran out after the last prompt)
  1  the host broke the protocol: a wrong byte, a wrong address or size field,
       or bytes where none were expected (after a fault too)
  2  bad usage
  3  the exchange stopped at the injected fault and the host behaved as
       expected: it sent nothing more and closed the port, or the line was
       hung up as asked
  4  time-out or hang-up: a wait ran past its limit, or the host closed the
       port before the exchange ended
  5  local failure: the pseudo-terminal, the link or the save folder could not
       be made, or a segment could not be saved

Example:
  boardsim --paced --link /tmp/ttyBOARD --save-dir /tmp/board-out
)";
}
