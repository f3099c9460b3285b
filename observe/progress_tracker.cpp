/*
 * Keeps the last stage and chunk count read from the window's two bars and turns each change into
 * RunProgress values in bytes. SetPosition updates that state and returns the steps to publish,
 * adding any stages skipped between readings. Progress and BytesSent work the bytes out from the
 * state and the segment sizes taken at construction.
 */
#include "observe/progress_tracker.h"

#include <algorithm>

namespace {

constexpr int64_t kChunkBytes = 100;

// Maps the stage bar's position onto RunStage; any position past 2, or a negative one, reads as
// Done.
RunStage StageOf(int32_t stage) {
    switch (stage) {
        case 0:
            return RunStage::FirstLoader;
        case 1:
            return RunStage::MainImage;
        case 2:
            return RunStage::Fill;
        default:
            return RunStage::Done;
    }
}

}  // namespace

ProgressTracker::ProgressTracker(const ImageFacts& image) : sizesKnown_(image.segmentsKnown) {
    std::copy(std::begin(image.segmentSizes), std::end(image.segmentSizes), segmentSizes_);
}

std::vector<RunProgress> ProgressTracker::SetPosition(ProgressBar bar, int32_t position,
                                                      SteadyTime time) {
    const int32_t stage = bar == ProgressBar::Stage ? position : stage_;
    // A stage reading keeps the chunk count only when the stage is unchanged; a new stage starts
    // at chunk 0.
    const int32_t chunks =
        bar == ProgressBar::Stage ? (position != stage_ ? 0 : chunks_) : position;
    std::vector<RunProgress> steps;
    if (published_ && stage == stage_ && chunks == chunks_) {
        return steps;
    }
    if (published_) {
        // Published at stage 0, then a reading of stage 2 yields stage 1 at chunk 0 first, then
        // stage 2 itself.
        for (int32_t passed = stage_ + 1; passed < stage && passed < kSegmentCount; ++passed) {
            stage_ = passed;
            chunks_ = 0;
            steps.push_back(Progress(time));
        }
    }
    published_ = true;
    stage_ = stage;
    chunks_ = chunks;
    steps.push_back(Progress(time));
    return steps;
}

RunProgress ProgressTracker::Progress(SteadyTime time) const {
    RunProgress progress;
    progress.time = time;
    progress.stage = StageOf(stage_);
    progress.bytesSent = BytesSent();
    progress.bytesTotal = 0;
    if (sizesKnown_) {
        for (int64_t size : segmentSizes_) {
            progress.bytesTotal += size;
        }
    }
    return progress;
}

int64_t ProgressTracker::BytesSent() const {
    // A negative chunk count counts as 0 bytes; with sizes known, the current segment is capped at
    // its size: 3 chunks of a 250-byte segment give 250, not 300.
    const int64_t current = std::max<int64_t>(0, int64_t{chunks_} * kChunkBytes);
    if (!sizesKnown_) {
        return current;
    }
    int64_t sent = 0;
    for (int k = 0; k < kSegmentCount && k < stage_; ++k) {
        sent += segmentSizes_[k];
    }
    if (stage_ >= 0 && stage_ < kSegmentCount) {
        sent += std::min(current, segmentSizes_[stage_]);
    }
    return sent;
}

RunStage StageCarried(const ImageFacts& image, RunStage written, int64_t carried) {
    if (!image.segmentsKnown) {
        return written;
    }
    int64_t end = 0;
    int stage = 0;
    // With sizes 1000, 5000 and 2000, carrying 6000 passes the first two ends (1000, 6000) and
    // stops at 8000, so stage is 2 (Fill), never later than written.
    while (stage < kSegmentCount && carried >= (end += image.segmentSizes[stage])) {
        ++stage;
    }
    return std::min(written, static_cast<RunStage>(stage));
}
