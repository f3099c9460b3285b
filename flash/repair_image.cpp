// LoadRepairImage: reads "image_repair.bin" whole and copies its three segments into buffers
// of their own. Every size in the file is checked against the bytes actually read before it
// reaches an allocation or a copy.
#include "flash/repair_image.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "flash/repair_image_file.h"

namespace {

constexpr size_t kHeaderBytes = 8;
// The longest text is the open failure with a path of up to twice ImagePath's size.
constexpr size_t kTextSize = 2 * kPathTextSize + 128;

enum class Order { ShownThenLogged, LoggedThenShown, LoggedOnly };

void Report(MessageSink& report, Order order, const char* text) {
    switch (order) {
        case Order::ShownThenLogged:
            report.ShowMessage(text);
            report.AppendLog(text);
            break;
        case Order::LoggedThenShown:
            report.AppendLog(text);
            report.ShowMessage(text);
            break;
        case Order::LoggedOnly:
            report.AppendLog(text);
            break;
    }
}

void* AllocateWithMalloc(size_t size) {
    return std::malloc(size);
}
void ReleaseWithFree(void* block) {
    std::free(block);
}

// A zero-size block is still a block: never mistaken for a failed allocation.
void* AllocateAtLeastOne(const ImageMemory& memory, size_t size) {
    return memory.allocate(size > 0 ? size : 1);
}

// The file's bytes as read; size never exceeds INT32_MAX.
struct FileContent {
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
};

uint32_t ReadLittleEndian32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

FileHeader DecodeHeader(const uint8_t* bytes) {
    FileHeader header;
    header.number = static_cast<int32_t>(ReadLittleEndian32(bytes));
    header.size = ReadLittleEndian32(bytes + 4);
    return header;
}

// ImagePath never holds a cut path: one that does not fit is left empty and not opened.
bool FormImagePath(FlashState& state, const char* head, const char* tail) {
    const int length = std::snprintf(state.ImagePath, sizeof state.ImagePath, "%s%s", head, tail);
    if (length >= 0 && static_cast<size_t>(length) < sizeof state.ImagePath) {
        return true;
    }
    state.ImagePath[0] = '\0';
    return false;
}

void ReportOpenFailure(MessageSink& report, const char* head, const char* tail) {
    char path[2 * kPathTextSize];
    std::snprintf(path, sizeof path, "%s%s", head, tail);
    char text[kTextSize];
    std::snprintf(text, sizeof text, "Ошибка открытия файла 1 '%s'\r\n'", path);
    Report(report, Order::LoggedThenShown, text);
}

// Sizes are signed 32-bit in the format, so files of 2 GiB and more are refused here, before
// any allocation. Only the bytes actually read count as the file's content: a short read
// makes a short file, never a segment of zero bytes that the file did not hold.
bool ReadWholeFile(std::FILE* file, MessageSink& report, const ImageMemory& memory,
                   FileContent& content) {
    char text[kTextSize];
    const int64_t fileSize = OpenFileSize(file);
    if (fileSize < 0 || fileSize > INT32_MAX) {
        std::snprintf(text, sizeof text, "Ошибка размера файла '%" PRId64 "' байт\r\n", fileSize);
        Report(report, Order::ShownThenLogged, text);
        return false;
    }
    const size_t size = static_cast<size_t>(fileSize);
    void* bytes = AllocateAtLeastOne(memory, size);
    if (bytes == nullptr) {
        std::snprintf(text, sizeof text, "Ошибка выделения памяти под файл %d '%d' байт\r\n", 1,
                      static_cast<int32_t>(fileSize));
        Report(report, Order::ShownThenLogged, text);
        return false;
    }
    content.bytes = static_cast<uint8_t*>(bytes);
    content.size = static_cast<uint32_t>(std::fread(bytes, 1, size, file));
    return true;
}

// Loads record `number` (1, 2 or 3) at offset into segment and moves offset past it. False
// once the failure has been reported; segment is then untouched.
bool LoadRecord(int32_t number, const FileContent& content, size_t& offset, ImageSegment& segment,
                MessageSink& report, const ImageMemory& memory) {
    char text[kTextSize];
    if (content.size - offset < kHeaderBytes) {
        std::snprintf(text, sizeof text, "Ошибка чтения заголовка файла %d\r\n", number);
        Report(report, Order::ShownThenLogged, text);
        return false;
    }
    const FileHeader header = DecodeHeader(content.bytes + offset);
    std::snprintf(text, sizeof text, " %d file num = %d\r\n", number, header.number);
    report.AppendLog(text);
    if (header.number != number) {
        std::snprintf(text, sizeof text, "Ошибка нумерации файла %d\r\n", header.number);
        Report(report, Order::ShownThenLogged, text);
        return false;
    }
    offset += kHeaderBytes;
    if (header.size > content.size - offset) {
        std::snprintf(text, sizeof text, "Ошибка длины файла %d '%u' байт\r\n", number,
                      static_cast<unsigned>(header.size));
        Report(report, Order::ShownThenLogged, text);
        return false;
    }
    // Fits: the content is below 2 GiB.
    const int32_t size = static_cast<int32_t>(header.size);
    void* buffer = AllocateAtLeastOne(memory, header.size);
    if (buffer == nullptr) {
        std::snprintf(text, sizeof text, "Ошибка выделения памяти под файл %d '%d' байт\r\n",
                      number, size);
        Report(report, number == 1 ? Order::ShownThenLogged : Order::LoggedOnly, text);
        return false;
    }
    std::memcpy(buffer, content.bytes + offset, header.size);
    offset += header.size;
    segment.buffer = static_cast<uint8_t*>(buffer);
    segment.size = size;
    std::snprintf(text, sizeof text, "Загрузили len = %d\r\n", size);
    report.AppendLog(text);
    return true;
}

void ReleaseSegments(FlashState& state, int count, const ImageMemory& memory) {
    for (int k = 0; k < count; ++k) {
        memory.release(state.Segments[k].buffer);
        state.Segments[k] = ImageSegment();
    }
}

ImageLoadResult CopySegments(FlashState& state, const FileContent& content, MessageSink& report,
                             const ImageMemory& memory) {
    size_t offset = 0;
    for (int k = 0; k < kSegmentCount; ++k) {
        if (!LoadRecord(k + 1, content, offset, state.Segments[k], report, memory)) {
            ReleaseSegments(state, k, memory);
            return ImageLoadResult::Failed;
        }
    }
    return ImageLoadResult::Loaded;
}

// The image's path is head followed by tail.
ImageLoadResult LoadImageAt(FlashState& state, const char* head, const char* tail,
                            MessageSink& report, const ImageMemory& memory) {
    std::FILE* file =
        FormImagePath(state, head, tail) ? std::fopen(state.ImagePath, "rb") : nullptr;
    if (file == nullptr) {
        ReportOpenFailure(report, head, tail);
        return ImageLoadResult::NotOpened;
    }
    FileContent content;
    const bool read = ReadWholeFile(file, report, memory, content);
    std::fclose(file);
    if (!read) {
        return ImageLoadResult::Failed;
    }
    const ImageLoadResult result = CopySegments(state, content, report, memory);
    memory.release(content.bytes);
    return result;
}

}  // namespace

ImageMemory DefaultImageMemory() {
    return ImageMemory{AllocateWithMalloc, ReleaseWithFree};
}

ImageLoadResult LoadRepairImage(FlashState& state, const char* exeFolder, MessageSink& report,
                                const ImageMemory& memory) {
    return LoadImageAt(state, exeFolder, kImageFileName, report, memory);
}

ImageLoadResult LoadRepairImageFile(FlashState& state, const char* imagePath, MessageSink& report,
                                    const ImageMemory& memory) {
    return LoadImageAt(state, imagePath, "", report, memory);
}
