/*
 * Runs the repair loader against the main window while a copy of every report goes into a record.
 * RepairAndRecord reads the selected port, builds a ReportingWindow with a RecordWriter observing
 * it, and starts the record before the run. It then hands RepairLoader a CopyingWindow that
 * forwards each call to both the shown window and the copy. After the run it ends the record with
 * the outcome and the flash state's error text.
 */
#include "ui/recorded_run.h"

#include <cstring>
#include <string>

#include "flash/flash_state.h"
#include "flash/module_path.h"
#include "flash/repair_image.h"
#include "observe/reporting_window.h"
#include "records/record_writer.h"
#include "records/run_start.h"
#include "records/user_records_file.h"

namespace {

constexpr char kProgramName[] = "RepairVELDLoader";

// Every call goes to the window first as it would without the copy, which hears the same;
// what the run asks of the window (the port) is the window's answer.
class CopyingWindow : public RunWindow {
public:
    CopyingWindow(RunWindow& shown, ReportingWindow& copy) : shown_(shown), copy_(copy) {}

    void AppendLog(const char* text) override {
        shown_.AppendLog(text);
        copy_.AppendLog(text);
    }
    // Here, as in ShowKeyPrompt and PortDeviceWentAway, the copy hears first, so the record holds
    // the text before the window's modal box returns.
    void ShowMessage(const char* text) override {
        copy_.ShowMessage(text);
        shown_.ShowMessage(text);
    }
    void ClearLog() override {
        shown_.ClearLog();
        copy_.ClearLog();
    }
    bool SelectedPortName(char* name, size_t size) override {
        return shown_.SelectedPortName(name, size);
    }
    void SetBarRange(ProgressBar bar, int32_t upper) override {
        shown_.SetBarRange(bar, upper);
        copy_.SetBarRange(bar, upper);
    }
    void SetBarPosition(ProgressBar bar, int32_t position) override {
        shown_.SetBarPosition(bar, position);
        copy_.SetBarPosition(bar, position);
    }
    void ShowKeyPrompt(const char* text) override {
        copy_.ShowKeyPrompt(text);
        shown_.ShowKeyPrompt(text);
    }
    void PortDeviceWentAway() override {
        copy_.PortDeviceWentAway();
        shown_.PortDeviceWentAway();
    }

private:
    RunWindow& shown_;
    ReportingWindow& copy_;
};

// The image the run will load: beside the program, found as the run finds its folder.
std::string ImageBesideProgram() {
    char path[kPathTextSize] = {};
    GetOwnModulePath(path, sizeof(path));
    // The folder is whatever the module path holds before the executable's name. A path without
    // that name gives an empty image path.
    char* name = std::strstr(path, kExecutableName);
    if (name == nullptr) {
        return std::string();
    }
    *name = '\0';
    return std::string(path) + kImageFileName;
}

}  // namespace

int RepairAndRecord(RunWindow& window) {
    char port[kPortNameSize] = {};
    // On failure the port is made empty, whatever the call left in the buffer, so the record and
    // the start carry no stray name.
    if (!window.SelectedPortName(port, sizeof(port))) {
        port[0] = '\0';
    }
    ReportingWindow copy(port, KeyPromptAnswer());
    RecordWriter writer(UserRecordsFile(), 0);
    copy.AddObserver(writer);
    copy.Start(StartOfRun(kProgramName, port, ImageBesideProgram()));

    CopyingWindow copying(window, copy);
    // Stays EndedBeforeWorker unless RepairLoader writes another outcome through options.outcome;
    // copy.End reads it only after the run returns.
    RunOutcome outcome = RunOutcome::EndedBeforeWorker;
    RunOptions options;
    options.outcome = &outcome;
    const int result = RepairLoader(copying, options);
    // The record ends after the run with the flash state's error text, and the loader's result
    // goes back to the caller unchanged.
    copy.End(outcome, TheFlashState().ErrorText);
    return result;
}
