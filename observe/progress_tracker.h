// Turns the run's two bars (the stage, and the chunks of the current segment) into progress
// over the whole image in bytes: whole segments before the current stage, 100 bytes per
// chunk of the current one.
#pragma once

#include <cstdint>
#include <vector>

#include "observe/image_facts.h"
#include "observe/run_observer.h"

// The stage the line is carrying: the written stage, or an earlier one while the line still
// carries that segment's bytes out of a buffer.
RunStage StageCarried(const ImageFacts& image, RunStage written, int64_t carried);

class ProgressTracker {
public:
    explicit ProgressTracker(const ImageFacts& image);

    // The progress a position brings, none when it changes nothing the run has sent. A stage
    // that advances starts its segment at chunk 0, as the exchange does. The bars are read
    // when the window gets round to it, and a short segment may pass between two readings:
    // each stage passed over still comes, at its start, so that every stage is told.
    std::vector<RunProgress> SetPosition(ProgressBar bar, int32_t position, SteadyTime time);

    int64_t BytesSent() const;

private:
    RunProgress Progress(SteadyTime time) const;

    int64_t segmentSizes_[kSegmentCount] = {};
    bool sizesKnown_ = false;
    int32_t stage_ = 0;
    int32_t chunks_ = 0;
    bool published_ = false;
};
