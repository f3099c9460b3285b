// AppendLog's line cutting, independent of the list control that shows the entries.
#include "flash/log_list.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';

void RefuseLongText(LogListView& list, size_t length) {
    char str[kLogTextLimit + 1];
    const int shownLength = length > INT_MAX ? INT_MAX : static_cast<int>(length);
    std::snprintf(str, sizeof str, "Ошибка длины отладки '%d'", shownLength);
    list.ShowMessage(str);
}

// A CR ends a line; the LF of a CR LF pair goes with it. Every other byte, LF included,
// belongs to the line.
void CutIntoEntries(LogListView& list, const char* text, size_t length) {
    char str[kLogTextLimit + 1];
    size_t lineLength = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != kCarriageReturn) {
            str[lineLength++] = text[i];
            continue;
        }
        str[lineLength] = '\0';
        list.AddEntry(str);
        lineLength = 0;
        if (i + 1 < length && text[i + 1] == kLineFeed) {
            ++i;
        }
    }
    if (lineLength > 0) {
        str[lineLength] = '\0';
        list.AddEntry(str);
    }
}

}  // namespace

int AppendLogToList(LogListView& list, const char* text) {
    const size_t length = std::strlen(text);
    if (length > kLogTextLimit) {
        RefuseLongText(list, length);
        return 0;
    }
    CutIntoEntries(list, text, length);
    list.EnableAndRepaint();
    return 0;
}
