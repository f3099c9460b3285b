// The words are UTF-8 literals: they go to a UTF-8 terminal and never through the engine,
// whose texts are Windows-1251.
#include "console/status_line.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "console/text_fit.h"
#include "observe/duration_text.h"

namespace {

constexpr int kShortestBar = 8;
// The stage is padded to 16 columns so the fields after it do not shift as stages change. A longer
// stage text is not cut, only left unpadded.
constexpr int kWidestStage = 16;

std::string Rate(double bytesPerSecond) {
    return std::to_string(std::llround(bytesPerSecond)) + u8" Б/с";
}

std::string PercentText(int percent) {
    char text[8];
    std::snprintf(text, sizeof(text), "%3d%%", percent);
    return text;
}

}  // namespace

// Every field keeps its width through the run, so that the bar neither grows nor shrinks
// as the numbers change.
std::string FormatStatusLine(const StatusView& view, int columns) {
    // A zero or negative width gives an empty line.
    if (columns <= 0) {
        return std::string();
    }
    const std::string stage = PaddedRight(StageWords(view.stage), kWidestStage);
    const std::string percent = PercentText(Percent(view.bytes, view.total));
    const std::string total = std::to_string(view.total);
    // Bytes are padded to the width of the total. For example, 512 of 40960 gives "  512/40960 Б",
    // so the text keeps its width as bytes grow.
    const std::string bytes =
        view.total > 0
            ? PaddedLeft(std::to_string(view.bytes), DisplayColumns(total)) + "/" + total + u8" Б"
            : std::to_string(view.bytes) + u8" Б";
    // The rate is padded to 5 columns, with a dash until a rate is known.
    const std::string rate =
        PaddedLeft(view.rate > 0 ? std::to_string(std::llround(view.rate)) : u8"—", 5) + u8" Б/с";
    // Time left is shown only when secondsLeft is 0 or more, padded to 5 columns.
    const std::string left = view.secondsLeft >= 0 ? std::string(u8"осталось ") +
                                                         PaddedLeft(Duration(view.secondsLeft), 5)
                                                   : std::string();

    std::vector<std::string> forms;
    // The double-space separator is tried first, then single. barCells takes off one separator on
    // each side of the bar and 2 brackets. For example, 100 columns, stage 16 and rest 40 give 38
    // cells.
    for (const char* separator : {"  ", " "}) {
        const std::string rest = Joined({percent, bytes, rate, left}, separator);
        const int barCells = columns - DisplayColumns(stage) - DisplayColumns(rest) -
                             2 * DisplayColumns(separator) - 2;
        if (barCells >= kShortestBar && view.total > 0) {
            forms.push_back(
                Joined({stage, Bar(view.bytes, view.total, barCells), rest}, separator));
        }
    }
    forms.push_back(Joined({stage, percent, bytes, rate, left}, " "));
    forms.push_back(Joined({stage, percent, rate, left}, " "));
    forms.push_back(Joined({stage, percent, left}, " "));
    // The last two forms use the unpadded stage words, so narrow lines carry no padding. The final
    // form puts percent first, so a cut keeps it.
    forms.push_back(Joined({StageWords(view.stage), percent}, " "));
    forms.push_back(Joined({percent, StageWords(view.stage)}, " "));
    return FirstThatFits(forms, columns);
}

std::string FormatSummaryLine(const SummaryView& view, int columns) {
    if (columns <= 0) {
        return std::string();
    }
    // Any outcome other than the two named is shown as not repaired.
    const char* outcome = view.outcome == RunOutcome::Succeeded           ? u8"Исправлено"
                          : view.outcome == RunOutcome::EndedBeforeWorker ? u8"Не начато"
                                                                          : u8"Не исправлено";
    // "of total" is shown only for a run that did not succeed and whose total is known.
    const std::string bytes =
        view.outcome == RunOutcome::Succeeded || view.total <= 0
            ? std::to_string(view.bytes) + u8" Б"
            : std::to_string(view.bytes) + u8" из " + std::to_string(view.total) + u8" Б";
    const std::string time = std::string(u8"за ") + Duration(view.seconds);
    const std::string average = view.averageRate > 0
                                    ? std::string(u8", в среднем ") + Rate(view.averageRate)
                                    : std::string();
    const std::string head = std::string(outcome) + ": ";
    // Forms drop the average, then the bytes, then the time, down to the bare outcome word.
    return FirstThatFits(
        {head + bytes + " " + time + average, head + bytes + " " + time, head + time, outcome},
        columns);
}
