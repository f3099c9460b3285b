// Feeds arbitrary file contents to the repair image loader through a real file, and checks
// that a loaded image holds exactly the records' bytes and that a refused one holds nothing.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "flash/repair_image.h"

namespace {

class DiscardingSink : public MessageSink {
public:
    void AppendLog(const char*) override {}
    void ShowMessage(const char*) override {}
};

const std::string& ImageFilePath() {
    static const std::string path =
        "/tmp/repairveld-image-fuzz-" + std::to_string(getpid()) + ".bin";
    return path;
}

void WriteImageFile(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(ImageFilePath().c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::perror("image file");
        std::abort();
    }
}

uint32_t ReadLittleEndian32(const uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The records as the file lays them out, to compare with what was loaded.
void CheckLoaded(const FlashState& state, const uint8_t* data, size_t size) {
    size_t offset = 0;
    for (int k = 0; k < kSegmentCount; ++k) {
        const ImageSegment& segment = state.Segments[k];
        if (size - offset < 8 ||
            ReadLittleEndian32(data + offset) != static_cast<uint32_t>(k + 1)) {
            std::abort();
        }
        const uint32_t length = ReadLittleEndian32(data + offset + 4);
        offset += 8;
        if (length > size - offset || segment.size < 0 ||
            static_cast<uint32_t>(segment.size) != length || segment.buffer == nullptr ||
            std::memcmp(segment.buffer, data + offset, length) != 0) {
            std::abort();
        }
        offset += length;
    }
}

void CheckEmpty(const FlashState& state) {
    for (const ImageSegment& segment : state.Segments) {
        if (segment.buffer != nullptr || segment.size != 0) {
            std::abort();
        }
    }
}

// The same release as FreeSegments: the segments are std::malloc blocks.
void ReleaseSegments(FlashState& state) {
    for (ImageSegment& segment : state.Segments) {
        std::free(segment.buffer);
        segment = ImageSegment();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteImageFile(data, size);
    static FlashState state;
    DiscardingSink sink;
    const ImageLoadResult result = LoadRepairImageFile(state, ImageFilePath().c_str(), sink);
    // libFuzzer ends without running exit handlers: no file is left behind between inputs.
    std::remove(ImageFilePath().c_str());
    if (result == ImageLoadResult::Loaded) {
        CheckLoaded(state, data, size);
        ReleaseSegments(state);
    }
    CheckEmpty(state);
    return 0;
}
