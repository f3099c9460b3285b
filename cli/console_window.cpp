/*
 * Shows the run on the console: log entries go to standard output, messages and prompts to
 * standard error, each converted to UTF-8, with the progress bars hidden before a write and
 * redrawn after it.
 */
#include "cli/console_window.h"

#include <cstdio>
#include <cstring>

#include "cli/console_text.h"

void ConsoleLog::AddEntry(const char* line) {
    // Entries added while holding are dropped, not kept for later.
    if (holding_) {
        return;
    }
    progress_.Hide();
    std::printf("%s\n", ToUtf8(line).c_str());
    std::fflush(stdout);
    progress_.Redraw();
}

void ConsoleLog::EnableAndRepaint() {
    std::fflush(stdout);
}

void ConsoleLog::ShowMessage(const char* text) {
    progress_.Hide();
    std::fprintf(stderr, "%s\n", ToUtf8(text).c_str());
    std::fflush(stderr);
}

void ConsoleLog::Clear() {
    holding_ = false;
}

void ConsoleWindow::ShowKeyPrompt(const char* text) {
    log_.ShowMessage(text);
    if (answerKeyPrompt_) {
        return;
    }
    std::fputs(ToUtf8("Нажмите Enter, когда клавиши отпущены... ").c_str(), stderr);
    std::fflush(stderr);
    int c;
    // Stops at end of input as well as at Enter.
    do {
        c = std::getchar();
    } while (c != '\n' && c != EOF);
    progress_.Redraw();
}

bool ConsoleWindow::SelectedPortName(char* name, size_t size) {
    if (portName_ == nullptr || std::strlen(portName_) >= size) {
        return false;
    }
    std::snprintf(name, size, "%s", portName_);
    return true;
}
