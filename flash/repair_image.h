// Reading the repair image "image_repair.bin": three records, each an 8-byte header
// (number, size; little-endian) followed by the segment's bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "flash/flash_state.h"
#include "flash/message_sink.h"

constexpr char kImageFileName[] = "image_repair.bin";

struct FileHeader {
    int32_t number;
    uint32_t size;
};

enum class ImageLoadResult { Loaded, NotOpened, Failed };

// Where the loader takes its buffers from; tests replace it to make an allocation fail.
// Segment buffers must stay releasable with std::free (FreeSegments).
struct ImageMemory {
    void* (*allocate)(size_t size);
    void (*release)(void* block);
};
// std::malloc and std::free.
ImageMemory DefaultImageMemory();

// Forms ImagePath from exeFolder and the image's name, then loads it into the three
// segments. On NotOpened and Failed the failure has been reported and nothing is left
// allocated. A path that does not fit ImagePath is not opened (NotOpened); a file of 2 GiB
// or more, or one that ends before the headers and segments it announces, is Failed.
ImageLoadResult LoadRepairImage(FlashState& state, const char* exeFolder, MessageSink& report,
                                const ImageMemory& memory = DefaultImageMemory());

// The same for an image at a path given whole.
ImageLoadResult LoadRepairImageFile(FlashState& state, const char* imagePath, MessageSink& report,
                                    const ImageMemory& memory = DefaultImageMemory());
