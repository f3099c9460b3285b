// The words are UTF-8 literals: they go to a UTF-8 terminal and never through the engine,
// whose texts are Windows-1251.
#include "cli/status_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Fewer bar cells than this and the bar forms are skipped, so a line without a bar is tried
// instead.
constexpr int kShortestBar = 8;
// The stage words are padded to this width so the fields after them stay put when the stage
// changes; "Первый загрузчик" takes exactly 16 characters.
constexpr int kWidestStage = 16;

std::string Duration(double seconds) {
    // Rounds to whole seconds and treats negatives as zero; e.g. 3725.4 s gives 3725, so 1 hour, 2
    // minutes, 5 seconds, "1:02:05", while 65 s gives "1:05" with unpadded minutes.
    const int64_t whole = std::llround(std::max(0.0, seconds));
    const int minutes = static_cast<int>(whole / 60 % 60);
    const int rest = static_cast<int>(whole % 60);
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof(text), "%d:%02d:%02d", static_cast<int>(whole / 3600), minutes,
                      rest);
    } else {
        std::snprintf(text, sizeof(text), "%d:%02d", minutes, rest);
    }
    return text;
}

std::string PaddedLeft(const std::string& text, int columns) {
    // Measured in characters, not bytes, so a Cyrillic letter counts one column; text already at
    // least as wide comes back whole, never cut.
    const int missing = columns - DisplayColumns(text);
    return missing > 0 ? std::string(static_cast<size_t>(missing), ' ') + text : text;
}

std::string PaddedRight(const std::string& text, int columns) {
    const int missing = columns - DisplayColumns(text);
    return missing > 0 ? text + std::string(static_cast<size_t>(missing), ' ') : text;
}

std::string Rate(double bytesPerSecond) {
    // Rounded to whole bytes per second, e.g. 1234.6 gives "1235 Б/с".
    return std::to_string(std::llround(bytesPerSecond)) + u8" Б/с";
}

std::string PercentText(int percent) {
    char text[8];
    // Right-aligned in three digits, so 0 to 100 always take four columns, e.g. "  7%".
    std::snprintf(text, sizeof(text), "%3d%%", percent);
    return text;
}

// Integer division truncates, so the figure reads 99 until every byte is counted; e.g. 512 of 2048
// gives 25.
int Percent(int64_t bytes, int64_t total) {
    // An unknown or zero total reads as 0% rather than dividing by zero.
    if (total <= 0) {
        return 0;
    }
    // Capped at 100 when more bytes are reported than the total.
    return static_cast<int>(std::min<int64_t>(100, bytes * 100 / total));
}

std::string Bar(int64_t bytes, int64_t total, int cells) {
    // Filled cells truncate like the percent; e.g. 512 of 2048 over 20 cells gives 5 '#' and 15
    // '.'. The two brackets add two columns beyond cells.
    const int64_t filled = total > 0 ? std::min<int64_t>(cells, bytes * cells / total) : 0;
    return "[" + std::string(static_cast<size_t>(filled), '#') +
           std::string(static_cast<size_t>(cells - filled), '.') + "]";
}

// The text cut to at most columns characters.
std::string Cut(const std::string& text, int columns) {
    int seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A byte starts a character unless it is a UTF-8 continuation byte (10xxxxxx), so the cut
        // never splits a Cyrillic letter.
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        // Cuts just before the character numbered columns+1; columns 0 gives an empty string for
        // any non-empty text.
        if (startsCharacter && seen++ == columns) {
            return text.substr(0, i);
        }
    }
    return text;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string line;
    for (const std::string& part : parts) {
        // Empty parts are skipped so a missing field, such as an unknown time left, leaves no
        // doubled separator.
        if (part.empty()) {
            continue;
        }
        if (!line.empty()) {
            line += separator;
        }
        line += part;
    }
    return line;
}

// The first of the forms that fits, else the last one cut.
std::string FirstThatFits(const std::vector<std::string>& forms, int columns) {
    // Forms are ordered widest first, so the richest one that fits wins.
    for (const std::string& form : forms) {
        if (DisplayColumns(form) <= columns) {
            return form;
        }
    }
    return Cut(forms.back(), columns);
}

}  // namespace

// Done, and any value not listed, reads "Отправлено".
const char* StageWords(RunStage stage) {
    switch (stage) {
        case RunStage::FirstLoader:
            return u8"Первый загрузчик";
        case RunStage::MainImage:
            return u8"Основной образ";
        case RunStage::Fill:
            return u8"Заполнение";
        case RunStage::Done:
            break;
    }
    return u8"Отправлено";
}

int DisplayColumns(const std::string& text) {
    int columns = 0;
    // One column per UTF-8 character, counted as every byte that is not a continuation byte,
    // whatever the character's width on screen.
    for (char byte : text) {
        columns += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    }
    return columns;
}

// Every field keeps its width through the run, so that the bar neither grows nor shrinks
// as the numbers change.
std::string FormatStatusLine(const StatusView& view, int columns) {
    // No room means no line at all.
    if (columns <= 0) {
        return std::string();
    }
    const std::string stage = PaddedRight(StageWords(view.stage), kWidestStage);
    const std::string percent = PercentText(Percent(view.bytes, view.total));
    const std::string total = std::to_string(view.total);
    // With a known total the sent count is padded to the total's width, e.g. " 512/2048 Б", so the
    // field keeps its width as the count grows.
    const std::string bytes =
        view.total > 0
            ? PaddedLeft(std::to_string(view.bytes), DisplayColumns(total)) + "/" + total + u8" Б"
            : std::to_string(view.bytes) + u8" Б";
    const std::string rate =
        PaddedLeft(view.rate > 0 ? std::to_string(std::llround(view.rate)) : u8"—", 5) + u8" Б/с";
    // A negative secondsLeft means unknown: the field is empty and Joined drops it.
    const std::string left = view.secondsLeft >= 0 ? std::string(u8"осталось ") +
                                                         PaddedLeft(Duration(view.secondsLeft), 5)
                                                   : std::string();

    std::vector<std::string> forms;
    // Wide separators are tried first, then single spaces to win room for the bar.
    for (const char* separator : {"  ", " "}) {
        const std::string rest = Joined({percent, bytes, rate, left}, separator);
        // Two separators flank the bar and two columns go to its brackets; e.g. 79 columns, stage
        // 16, a rest of 44 with double spaces leaves 79-16-44-4-2 = 13 cells.
        const int barCells = columns - DisplayColumns(stage) - DisplayColumns(rest) -
                             2 * DisplayColumns(separator) - 2;
        // The bar is shown only against a known total.
        if (barCells >= kShortestBar && view.total > 0) {
            forms.push_back(
                Joined({stage, Bar(view.bytes, view.total, barCells), rest}, separator));
        }
    }
    // Fallbacks drop the bytes, then the rate, then the time left.
    forms.push_back(Joined({stage, percent, bytes, rate, left}, " "));
    forms.push_back(Joined({stage, percent, rate, left}, " "));
    forms.push_back(Joined({stage, percent, left}, " "));
    // The last two use the unpadded stage words; the very last puts the percent first so a cut
    // keeps it.
    forms.push_back(Joined({StageWords(view.stage), percent}, " "));
    forms.push_back(Joined({percent, StageWords(view.stage)}, " "));
    return FirstThatFits(forms, columns);
}

std::string FormatSummaryLine(const SummaryView& view, int columns) {
    if (columns <= 0) {
        return std::string();
    }
    // Any outcome other than these two reads "Не исправлено".
    const char* outcome = view.outcome == RunOutcome::Succeeded           ? u8"Исправлено"
                          : view.outcome == RunOutcome::EndedBeforeWorker ? u8"Не начато"
                                                                          : u8"Не исправлено";
    const std::string bytes =
        view.outcome == RunOutcome::Succeeded || view.total <= 0
            ? std::to_string(view.bytes) + u8" Б"
            : std::to_string(view.bytes) + u8" из " + std::to_string(view.total) + u8" Б";
    const std::string time = std::string(u8"за ") + Duration(view.seconds);
    const std::string average = view.averageRate > 0
                                    ? std::string(u8", в среднем ") + Rate(view.averageRate)
                                    : std::string();
    const std::string head = std::string(outcome) + ": ";
    // Drops the average, then the bytes, then everything but the outcome.
    return FirstThatFits(
        {head + bytes + " " + time + average, head + bytes + " " + time, head + time, outcome},
        columns);
}
