/*
 * Maps a run read back from records to what the suspect tallies take: whether it counts, where a
 * failure stopped, and the image's file name without its folder.
 */
#include "report/suspect_run.h"

RunVerdict VerdictOf(RecordedOutcome outcome) {
    switch (outcome) {
        case RecordedOutcome::Failed:
            return RunVerdict::Failed;
        case RecordedOutcome::NotStarted:
            return RunVerdict::NotCounted;
        case RecordedOutcome::Repaired:
        case RecordedOutcome::NotFinished:
            break;
    }
    // Repaired and NotFinished count as runs that did not fail.
    return RunVerdict::NotFailed;
}

SuspectRun SuspectRunOf(const RunFacts& run) {
    SuspectRun suspect;
    suspect.host = run.host;
    suspect.port = run.portName;
    suspect.adapter = run.adapter;
    suspect.imageSha256 = run.imageSha256;
    const std::string_view path = run.imagePath;
    const size_t folder = path.find_last_of("/\\");
    // "C:\img\a.bin" gives "a.bin"; a path with no slash or backslash is kept whole.
    suspect.imageFile = folder == std::string_view::npos ? path : path.substr(folder + 1);
    suspect.verdict = VerdictOf(run.outcome);
    suspect.stop.exchangeBegan = run.hasStage;
    suspect.stop.promptsSeen = run.promptsSeen;
    return suspect;
}
