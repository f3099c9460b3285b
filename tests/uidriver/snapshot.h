// Screenshots for people to look at, taken by the runner (scripts/wine/test-wine.sh) outside Wine:
// the driver marks the moment with NAME.ready in the snapshot folder and holds the screen
// still until the runner answers with NAME.done. Without a folder nothing is taken.
#pragma once

#include <string>
#include <utility>

class SnapshotPoints {
public:
    explicit SnapshotPoints(std::wstring folder) : folder_(std::move(folder)) {}
    // False when the runner did not answer in time; the test goes on without the picture.
    bool Take(const std::wstring& name) const;

private:
    std::wstring folder_;
};
