// The texts are UTF-8 literals: the window shows them through the wide API.
#include "bench/bench_options.h"

#include <cctype>
#include <cstdlib>

#include "bench/kept_port.h"

const char kBenchUsage[] =
    u8"RepairVELDBench [/ports ПОРТЫ | /all [/match usb:VID:PID[:ifN]]] [/records ФАЙЛ]\n"
    u8"                [/image ФАЙЛ] [/boards N] [/yes] [/hold]\n"
    u8"\n"
    u8"/ports ПОРТЫ — порты стенда через запятую: COM3,COM4 или адаптеры\n"
    u8"    usb:VID:PID[:СЕРИЙНЫЙ_НОМЕР][:ifN] и location:ПУТЬ[:ifN], где :ifN —\n"
    u8"    USB-интерфейс, один порт адаптера на несколько портов (до 16 портов)\n"
    u8"/all — каждый USB-адаптер, и подключённые позже\n"
    u8"/match usb:VID:PID[:ifN] — вместе с /all: только адаптеры с этими кодами\n"
    u8"    (и только этот интерфейс каждого)\n"
    u8"/records ФАЙЛ — файл записей ремонтов\n"
    u8"/image ФАЙЛ — образ для прошивки (иначе image_repair.bin рядом с программой)\n"
    u8"/boards N — закрыть окно после N прошивок; код выхода 0, если все платы\n"
    u8"    исправлены, иначе 1\n"
    u8"/yes — не ждать подтверждения, что клавиши отпущены\n"
    u8"/hold — слот, где под подозрением кабель или адаптер, не берёт платы,\n"
    u8"    пока его не отметят «Проверено» (не больше двух слотов сразу)\n"
    u8"\n"
    u8"Без /ports и /all стенд начинает с настройки, сохранённой в прошлый раз.";

namespace {

// The upper bound /boards accepts; it also keeps the long well inside int before the cast in
// ParseBoards.
constexpr long kMostBoards = 1000000;

std::string Lower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

// The option's name without its '/' or '-' (or "--"), in lower case; empty for a value.
std::string OptionName(const std::string& argument) {
    // A single character, or a text that starts with neither '/' nor '-', is a value: "-" alone
    // and "COM3" both give an empty name.
    if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-')) {
        return std::string();
    }
    // "--ports", "-ports" and "/ports" all give "ports"; a lone "--" is two characters long and
    // gives an empty name after the cut.
    const size_t start = argument.compare(0, 2, "--") == 0 ? 2 : 1;
    return Lower(argument.substr(start));
}

bool ParseBoards(const std::string& text, int& boards) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // end must reach the terminator, so "12x" fails; the empty check is needed because strtol of
    // "" leaves end on the terminator.
    if (text.empty() || *end != '\0' || value < 1 || value > kMostBoards) {
        return false;
    }
    boards = static_cast<int>(value);
    return true;
}

// A port given twice, in any spelling of its name (COM3 and \\.\com3): two slots on one
// port would fight over it.
bool RefuseTwice(const std::vector<std::string>& ports, std::string& error) {
    // Each port is compared with every earlier one, so a pair is reported once, named by its later
    // spelling, with the earlier spelling added when the texts differ: COM3 then \\.\com3 names
    // «\\.\com3» (и как «COM3»).
    for (size_t i = 0; i < ports.size(); ++i) {
        for (size_t earlier = 0; earlier < i; ++earlier) {
            if (SameKeptPort(ports[earlier], ports[i])) {
                error = u8"/ports: порт «" + ports[i] + u8"» указан дважды" +
                        (ports[earlier] == ports[i] ? std::string()
                                                    : u8" (и как «" + ports[earlier] + u8"»)") +
                        ".";
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::vector<std::string> SplitPortList(const std::string& text) {
    std::vector<std::string> items;
    size_t begin = 0;
    for (;;) {
        // With no comma left, find gives npos and substr takes the rest; empty items are skipped,
        // so "COM3,,COM4," gives COM3 and COM4, and "," gives none.
        const size_t comma = text.find(',', begin);
        const std::string item = text.substr(begin, comma - begin);
        if (!item.empty()) {
            items.push_back(item);
        }
        if (comma == std::string::npos) {
            return items;
        }
        begin = comma + 1;
    }
}

bool ParseBenchOptions(const std::vector<std::string>& arguments, BenchOptions& options,
                       std::string& error) {
    // Flags may come anywhere, and an option with a value takes the next argument whatever it
    // looks like: "/records /yes" names a records file "/yes".
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const std::string name = OptionName(argument);
        if (name == "?" || name == "h" || name == "help") {
            options.help = true;
            continue;
        }
        if (name == "all") {
            options.request.allAdapters = true;
            options.slotsGiven = true;
            continue;
        }
        if (name == "yes") {
            options.answerAtOnce = true;
            continue;
        }
        if (name == "hold") {
            options.hold = true;
            continue;
        }
        const bool takesValue = name == "ports" || name == "match" || name == "records" ||
                                name == "image" || name == "boards";
        if (!takesValue) {
            error = u8"Непонятный параметр «" + argument + u8"».";
            return false;
        }
        if (i + 1 >= arguments.size()) {
            error = u8"После «" + argument + u8"» нужно значение.";
            return false;
        }
        const std::string& value = arguments[++i];
        if (name == "ports") {
            const std::vector<std::string> ports = SplitPortList(value);
            if (ports.empty()) {
                error = u8"/ports: нужен хотя бы один порт, например COM3,COM4.";
                return false;
            }
            // /ports may be given more than once: the lists are joined, and a port repeated across
            // them is still caught by RefuseTwice at the end.
            options.request.ports.insert(options.request.ports.end(), ports.begin(), ports.end());
            options.slotsGiven = true;
        } else if (name == "match") {
            options.request.match = value;
        } else if (name == "records") {
            options.recordsFile = value;
        } else if (name == "image") {
            options.imagePath = value;
        } else if (!ParseBoards(value, options.request.boards)) {
            error = u8"/boards: нужно целое число от 1, а не «" + value + u8"».";
            return false;
        }
    }
    // These checks run only after every argument is read, so /all before or after /ports is
    // refused alike.
    if (options.request.allAdapters && !options.request.ports.empty()) {
        error = u8"Укажите либо /ports, либо /all.";
        return false;
    }
    if (!options.request.match.empty() && !options.request.allAdapters) {
        error = u8"/match действует только вместе с /all.";
        return false;
    }
    // The count is checked before duplicates, so 17 ports fail on the count even when two of them
    // are the same.
    if (options.request.ports.size() > static_cast<size_t>(kMaxSlots)) {
        error = u8"На стенде не больше " + std::to_string(kMaxSlots) + u8" портов.";
        return false;
    }
    return RefuseTwice(options.request.ports, error);
}
