// Reading the repair image "image_repair.bin": three records, each an 8-byte header
// (number, size; little-endian) followed by the segment's bytes.
#pragma once

#include <cstdint>

#include "flash/flash_state.h"
#include "ui/message_sink.h"

constexpr char kImageFileName[] = "image_repair.bin";

struct FileHeader {
    int32_t number;
    uint32_t size;
};

enum class ImageLoadResult { Loaded, NotOpened, Failed };

// Forms ImagePath from exeFolder and the image's name, then loads it into the three
// segments. On NotOpened and Failed the failure has been reported and nothing is left
// allocated.
ImageLoadResult LoadRepairImage(FlashState& state, const char* exeFolder, MessageSink& report);

// The same for an image at a path given whole.
ImageLoadResult LoadRepairImageFile(FlashState& state, const char* imagePath, MessageSink& report);
