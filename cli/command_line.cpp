/*
 * Turns the program's arguments into a CommandLine and, on failure, an error text for the user.
 * ParseCommandLine walks the arguments once, setting the action and flags and taking each option's
 * value as the next argument or after '='; values with a form of their own (--boards, --since,
 * --until, --csv-separator) are checked as they are taken. After the walk, CheckCombination, with
 * CheckReport first, refuses options that do not go with the chosen action; last come the checks
 * of lengths and of empty file names. On a failure line may be left partly filled.
 */
#include "cli/command_line.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "flash/flash_state.h"
#include "records/utc_time.h"
#include "report/records_csv.h"

// The help: the usage, the options, and the forms of the records, events and exit status.
const char kUsageText[] =
    "Usage: repairveld --port PORT [--image FILE] [--yes] [--record FILE] [--json]\n"
    "       repairveld --station (--port PORT... | --all [--match usb:VID:PID[:ifN]])\n"
    "                  [--boards N] [--hold] [--image FILE] [--yes] [--record FILE]\n"
    "                  [--json]\n"
    "       repairveld --list [--json]\n"
    "       repairveld --report FILE... [--since DATE] [--until DATE] [--json]\n"
    "                  [--csv FILE [--csv-separator SEP]] [--html FILE]\n"
    "Repair the boot loader of a terminal's board over a serial port, or of several\n"
    "boards at once on a bench of ports (--station); sum up the records of runs\n"
    "(--report).\n"
    "\n"
    "  -p, --port PORT    serial port the board is attached to: its name as --list\n"
    "                     shows it (e.g. /dev/ttyUSB0 or a stable name under\n"
    "                     /dev/serial; COM3 or COM12 on Windows, in any letter\n"
    "                     case, \\\\.\\COM12 taken too), or the identity of its USB\n"
    "                     adapter:\n"
    "                       usb:VID:PID[:SERIAL][:ifN]\n"
    "                           vendor and product id in hex, and the serial\n"
    "                           number where several adapters have the same ids\n"
    "                           (e.g. usb:0403:6001:A12345)\n"
    "                       location:PATH[:ifN]\n"
    "                           the socket the adapter sits in (e.g. location:1-1.3)\n"
    "                     :ifN, the USB interface, names one port of an adapter of\n"
    "                     several (e.g. location:1-1.5:if2);\n"
    "                     an identity must match exactly one port present\n"
    "  -i, --image FILE   repair image to send (default: image_repair.bin in the\n"
    "                     folder of this program)\n"
    "  -y, --yes          answer the key prompt at once (unattended stations);\n"
    "                     without it the run waits for Enter when the board asks\n"
    "                     the operator to release the POWER and SA2 keys\n"
    "  -r, --record FILE  append a record of the run to FILE, one JSON object a\n"
    "                     line (see below)\n"
    "  -l, --list         list the serial ports that can be opened, one a line, with\n"
    "                     what the system knows of each (USB ids, manufacturer,\n"
    "                     product, serial number, location, interface, driver,\n"
    "                     stable names),\n"
    "                     and exit; ports that another program holds are left out\n"
    "      --json         with a repair: events on standard output instead of the\n"
    "                     log, one JSON object a line (see below); with --list:\n"
    "                     the list as a JSON array of objects with the\n"
    "                     keys name, kind (usb, uart, pseudo-terminal, other,\n"
    "                     unknown), description, driver, vendor_id, product_id,\n"
    "                     manufacturer, product, serial_number, location,\n"
    "                     interface (on an adapter of several ports), device,\n"
    "                     by_id, by_path (Linux), friendly_name, hardware_id,\n"
    "                     location_path (Windows); keys not known are left out\n"
    "  -h, --help         show this help, and exit\n"
    "  -V, --version      show the version, and exit\n"
    "\n"
    "Station (--station): up to 16 slots repair boards at once, each on its own\n"
    "port and at the full line rate: the ports given with --port (repeatable), or\n"
    "--all for every USB serial adapter, also those plugged in while the station\n"
    "runs (each by its socket: an adapter that comes back to the same socket comes\n"
    "back to its slot; each port of an adapter of several is a slot of its own, by\n"
    "its interface). A port is given once, in whatever spelling.\n"
    "      --station      run the station\n"
    "  -a, --all          every USB serial adapter is a slot\n"
    "      --match usb:VID:PID[:ifN]\n"
    "                     with --all: only adapters with these ids (and only that\n"
    "                     interface of each)\n"
    "  -n, --boards N     end after N runs (for scripts)\n"
    "      --hold         a slot whose cable or adapter is in doubt takes no boards\n"
    "                     until it is checked (at most two slots held at once)\n"
    "Each slot waits, without a time limit, for a board's first prompt, repairs it,\n"
    "shows PASS or FAIL, and arms again once the line has been quiet for two\n"
    "seconds or the adapter was plugged in again, so that a repaired board is never\n"
    "started twice. When a slot asks to release the keys, a bell sounds and its key\n"
    "answers it (1 to 9, then a to g; Enter when only one slot asks; --yes answers\n"
    "at once). On a terminal the screen shows one line per slot and the totals,\n"
    "redrawn in place; off a terminal one line per event. Ctrl-C stops arming and\n"
    "lets the runs in progress finish; a second Ctrl-C gives them up (their records\n"
    "say \"not finished\"). Records and events carry the slot. Exit status 0 when\n"
    "every run ended repaired, 1 otherwise, 2 for bad usage.\n"
    "A slot whose runs fail while the other slots' mostly succeed (three failures in\n"
    "a row, or sooner by the records file's earlier runs of its port) is told as\n"
    "suspect: its cable or adapter is in doubt, and a board that failed there is to\n"
    "be tried on another slot; when every slot fails alike, the image or the boards\n"
    "stand out instead, and no slot is suspect. Once its cable and adapter were\n"
    "checked, v and then the slot's key clear it, and its runs count from then on.\n"
    "\n"
    "Report (--report): reads records files, of several benches at once, and prints\n"
    "a summary fitted to the terminal: the period; runs, repaired, failed, not\n"
    "started, not finished and the yield (the runs repaired among those that\n"
    "reached a board: all but the runs not started); the same per day, per bench\n"
    "(host), per port and adapter; where the runs not repaired stopped (the stage\n"
    "and how many of the exchange's nine prompts had come) and their failure\n"
    "texts; the repair time per image (median and 95th percentile, as a\n"
    "spreadsheet's MEDIAN and PERCENTILE.INC take them). A damaged line (torn by a\n"
    "crash, not JSON, not a record, an unknown format, a duration or a figure no\n"
    "run has) is passed over, counted and named by file and line. A file named\n"
    "twice, in any spelling, is read once; what is not a regular file is refused.\n"
    "      --report FILE...\n"
    "                     sum up the records files\n"
    "      --since DATE   only runs that started on DATE or later\n"
    "      --until DATE   only runs that started on DATE or earlier; dates are\n"
    "                     YYYY-MM-DD, days of UTC, both included\n"
    "      --json         the same figures as one JSON object\n"
    "      --csv FILE     also write each run as a row of a CSV table to FILE, for\n"
    "                     a spreadsheet: UTF-8 with a byte-order mark, times in UTC;\n"
    "                     made in a working file beside it and renamed when\n"
    "                     whole; never a records file read\n"
    "      --html FILE    also write the summary as one HTML page to FILE, with\n"
    "                     charts, the ports and adapters of each bench and the\n"
    "                     JSON of --json inside; self-contained, for a browser or\n"
    "                     paper; made and never a records file read as --csv is\n"
    "      --csv-separator SEP\n"
    "                     the CSV's separator: ';' (the default, with a decimal\n"
    "                     comma, as a spreadsheet on a Russian Windows reads it),\n"
    "                     or e.g. ',' or tab (with a decimal point; never '.')\n"
    "\n"
    "Standard output carries the run's log, one entry a line, in UTF-8. Messages\n"
    "meant for the operator go to standard error; when standard error is a terminal,\n"
    "one status line is drawn there in place: the stage, the bar, bytes and percent\n"
    "over the whole image, the line's rate and the time left; a summary line\n"
    "replaces it when the run ends.\n"
    "\n"
    "Records (--record): each run appends one line at the file's end, flushed to\n"
    "disk; lines already there are never rewritten, and several programs may append\n"
    "to one file at once (they take turns on FILE.lock beside it). Fields: format\n"
    "(1), tool_version, program (\"repairveld\"), start and end (UTC, ISO 8601 with\n"
    "milliseconds), duration_seconds, host, port {name, identity}, image {path, size,\n"
    "sha256, segments [three sizes]}, outcome (\"repaired\", \"failed\" or \"not started\";\n"
    "a station's run given up: \"not finished\"), failure (the reason, or null),\n"
    "adapter_gone (the port's adapter was pulled out during the run), bytes_sent\n"
    "(image bytes the board has taken), stage (where the exchange stopped:\n"
    "first_loader, main_image, fill or done; null when it never began),\n"
    "prompts_seen (how many of its nine prompts came), log (the log's lines) and,\n"
    "for a station, slot. A file that cannot be written is reported and makes the\n"
    "exit status 1.\n"
    "\n"
    "Events (--json): every object has \"event\": start {format, time, port, image,\n"
    "total}, log {text}, progress {stage: first_loader, main_image, fill or done;\n"
    "bytes; total} at most ten a second and at every change of stage, key_prompt\n"
    "{text}, message {text}, adapter_gone, end {record}; a station's events carry\n"
    "slot. The key prompt still waits for Enter on standard input unless --yes is\n"
    "given.\n"
    "\n"
    "Exit status:\n"
    "  0  the board was repaired (and its record written, when asked for)\n"
    "  1  the run ended any other way (see the log and the message), or the\n"
    "     record could not be written; the report's CSV or page, or the report\n"
    "     itself, could not be written\n"
    "  2  the command line was not understood, or the identity given with --port\n"
    "     matched no port or more than one (the candidates are listed); a records\n"
    "     file given to --report cannot be read (it is named), or the CSV or the\n"
    "     page would be written over one of them or over the report printed\n";

namespace {

// The help's "up to 16 slots".
constexpr size_t kMostStationPorts = 16;

// Whole arguments only: "-p" is the short name, "-pCOM3" is no option.
bool Is(const char* argument, const char* shortName, const char* longName) {
    return std::strcmp(argument, shortName) == 0 || std::strcmp(argument, longName) == 0;
}

// Takes the value of an option given as "--name VALUE" or "--name=VALUE".
bool TakeValue(int argc, char** argv, int& index, const char* longName, const char*& value,
               std::string& error) {
    // "--port=COM3" gives "COM3" from the argument itself; "--port COM3" takes the next argument
    // and moves index past it, so the loop does not read it again.
    const char* argument = argv[index];
    const size_t length = std::strlen(longName);
    if (std::strncmp(argument, longName, length) == 0 && argument[length] == '=') {
        value = argument + length + 1;
        return true;
    }
    // Whatever follows is taken as the value, an option included: "--image --yes" names an image
    // "--yes".
    if (index + 1 >= argc) {
        error = std::string("option ") + argument + " needs a value";
        return false;
    }
    value = argv[++index];
    return true;
}

bool StartsWith(const char* argument, const char* prefix) {
    return std::strncmp(argument, prefix, std::strlen(prefix)) == 0;
}

// The whole text must be a decimal number from 1 to 1000000: "12" gives 12; "12x", "0" and "" are
// refused.
bool ParseBoards(const char* text, int& boards, std::string& error) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 1000000) {
        error = std::string("--boards needs a number of runs from 1 on, not '") + text + "'";
        return false;
    }
    boards = static_cast<int>(value);
    return true;
}

// The date is kept as a pointer into the arguments, not copied.
bool ParseDate(const char* option, const char* text, const char*& date, std::string& error) {
    if (!IsCalendarDate(text)) {
        error = std::string(option) + " needs a date as YYYY-MM-DD, not '" + text + "'";
        return false;
    }
    date = text;
    return true;
}

// One character, or "tab"; never one that a CSV field may need to hold unquoted, nor the
// decimal mark that goes with it: every figure would be quoted, and no spreadsheet splits at it.
bool ParseSeparator(const char* text, char& separator, std::string& error) {
    // One printable ASCII sign, neither space, quote, letter nor digit, and not the decimal mark
    // DecimalMarkFor gives for it; or the word "tab". ";" gives ';', "tab" gives '\t'; "x" and
    // ";;" are refused.
    const std::string given = text;
    const bool oneSign = given.size() == 1 && given[0] > ' ' && given[0] < 0x7F &&
                         given[0] != '"' && !std::isalnum(static_cast<unsigned char>(given[0])) &&
                         given[0] != DecimalMarkFor(given[0]);
    if (given != "tab" && !oneSign) {
        error = "--csv-separator needs one sign such as ';' or ',', or tab, not '" + given + "'";
        return false;
    }
    separator = given == "tab" ? '\t' : given[0];
    return true;
}

// The report's options with --report, and nothing of a run's.
bool CheckReport(const CommandLine& line, std::string& error) {
    // Report options without --report are refused, and so is a bare word, since every argument not
    // starting with '-' is taken as a file.
    const bool report = line.action == CommandLine::Action::Report;
    const bool reportOptions = !line.files.empty() || line.since != nullptr ||
                               line.until != nullptr || line.csv != nullptr || line.html != nullptr;
    if (!report && reportOptions) {
        // A stray word is named as unknown: "repairveld COM3" gives "unknown argument 'COM3'".
        error = line.files.empty() ? "--since, --until, --csv and --html go with --report"
                                   : std::string("unknown argument '") + line.files.front() + "'";
        return false;
    }
    if (report && line.files.empty()) {
        error = "--report needs one records file or more";
        return false;
    }
    // --report with run options is refused.
    if (report &&
        (!line.ports.empty() || line.image != nullptr || line.yes || line.record != nullptr)) {
        error = "--report reads records: --port, --image, --yes and --record do not go with it";
        return false;
    }
    // Compared as text: two dates of the form YYYY-MM-DD sort as their days do. The same date for
    // both passes: one day.
    if (line.since != nullptr && line.until != nullptr && std::strcmp(line.since, line.until) > 0) {
        error = "--since comes after --until";
        return false;
    }
    return true;
}

// What goes together: the station's options with --station, one port without it.
bool CheckCombination(CommandLine& line, std::string& error) {
    // The report's rules come first, so a report line is never judged by the station's.
    if (!CheckReport(line, error)) {
        return false;
    }
    const bool station = line.action == CommandLine::Action::Station;
    // A value taken for --boards is always at least 1, so a number above zero means --boards was
    // given.
    if (!station && (line.allAdapters || line.match != nullptr || line.boards > 0 || line.hold)) {
        error = "--all, --match, --boards and --hold go with --station";
        return false;
    }
    // Refused when both are given or neither: "--station --all --port COM3" and "--station" alone
    // fail alike.
    if (station && line.ports.empty() == !line.allAdapters) {
        error = "--station takes either ports (--port, once for each) or --all";
        return false;
    }
    if (line.match != nullptr && !line.allAdapters) {
        error = "--match narrows --all";
        return false;
    }
    // One port for a single run; for a station the count is limited below.
    if (!station && line.ports.size() > 1) {
        error = "--port is given once, unless with --station";
        return false;
    }
    if (line.ports.size() > kMostStationPorts) {
        error = "a station has at most " + std::to_string(kMostStationPorts) + " slots";
        return false;
    }
    // The single run's port: the first, and without --station the only one.
    line.port = line.ports.empty() ? nullptr : line.ports.front();
    return true;
}

}  // namespace

bool ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& error) {
    // Options come in any order; of the action options the last one given wins: "--list --station"
    // runs the station.
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        // --help ends the walk at once: nothing after it is read, and nothing is checked.
        if (Is(argument, "-h", "--help")) {
            line.action = CommandLine::Action::Help;
            return true;
        }
        if (Is(argument, "-V", "--version")) {
            line.action = CommandLine::Action::Version;
        } else if (Is(argument, "-l", "--list")) {
            line.action = CommandLine::Action::List;
        } else if (std::strcmp(argument, "--json") == 0) {
            line.json = true;
        } else if (Is(argument, "-y", "--yes")) {
            line.yes = true;
        } else if (Is(argument, "-p", "--port") || StartsWith(argument, "--port=")) {
            const char* port = nullptr;
            if (!TakeValue(argc, argv, index, "--port", port, error))
                return false;
            line.ports.push_back(port);
        } else if (std::strcmp(argument, "--station") == 0) {
            line.action = CommandLine::Action::Station;
        } else if (std::strcmp(argument, "--hold") == 0) {
            line.hold = true;
        } else if (std::strcmp(argument, "--report") == 0) {
            line.action = CommandLine::Action::Report;
        } else if (std::strcmp(argument, "--since") == 0 || StartsWith(argument, "--since=")) {
            const char* date = nullptr;
            if (!TakeValue(argc, argv, index, "--since", date, error) ||
                !ParseDate("--since", date, line.since, error))
                return false;
        } else if (std::strcmp(argument, "--until") == 0 || StartsWith(argument, "--until=")) {
            const char* date = nullptr;
            if (!TakeValue(argc, argv, index, "--until", date, error) ||
                !ParseDate("--until", date, line.until, error))
                return false;
        } else if (std::strcmp(argument, "--csv") == 0 || StartsWith(argument, "--csv=")) {
            if (!TakeValue(argc, argv, index, "--csv", line.csv, error))
                return false;
        } else if (std::strcmp(argument, "--html") == 0 || StartsWith(argument, "--html=")) {
            if (!TakeValue(argc, argv, index, "--html", line.html, error))
                return false;
        } else if (std::strcmp(argument, "--csv-separator") == 0 ||
                   StartsWith(argument, "--csv-separator=")) {
            const char* separator = nullptr;
            if (!TakeValue(argc, argv, index, "--csv-separator", separator, error) ||
                !ParseSeparator(separator, line.csvSeparator, error))
                return false;
        } else if (argument[0] != '-' && argument[0] != '\0') {
            line.files.push_back(argument);
        } else if (Is(argument, "-a", "--all")) {
            line.allAdapters = true;
        } else if (std::strcmp(argument, "--match") == 0 || StartsWith(argument, "--match=")) {
            if (!TakeValue(argc, argv, index, "--match", line.match, error))
                return false;
        } else if (Is(argument, "-n", "--boards") || StartsWith(argument, "--boards=")) {
            const char* boards = nullptr;
            if (!TakeValue(argc, argv, index, "--boards", boards, error) ||
                !ParseBoards(boards, line.boards, error))
                return false;
        } else if (Is(argument, "-i", "--image") || StartsWith(argument, "--image=")) {
            if (!TakeValue(argc, argv, index, "--image", line.image, error))
                return false;
        } else if (Is(argument, "-r", "--record") || StartsWith(argument, "--record=")) {
            if (!TakeValue(argc, argv, index, "--record", line.record, error))
                return false;
        } else {
            error = std::string("unknown argument '") + argument + "'";
            return false;
        }
    }
    // After the walk, since the options that go together may come in any order.
    if (!CheckCombination(line, error)) {
        return false;
    }
    for (const char* port : line.ports) {
        // ">=" leaves room for the terminating null in a buffer of kPortNameSize.
        if (std::strlen(port) >= kPortNameSize) {
            error = "port name too long";
            return false;
        }
    }
    // "--record=" gives an empty name, which is refused here; --csv and --html alike.
    if (line.record != nullptr && line.record[0] == '\0') {
        error = "--record needs a file name";
        return false;
    }
    if (line.csv != nullptr && line.csv[0] == '\0') {
        error = "--csv needs a file name";
        return false;
    }
    if (line.html != nullptr && line.html[0] == '\0') {
        error = "--html needs a file name";
        return false;
    }
    // As with the port's name: room left for the terminating null.
    if (line.image != nullptr && std::strlen(line.image) >= kPathTextSize) {
        error = "image path too long";
        return false;
    }
    return true;
}
