// OpenFileSize with the runtime's 64-bit seek and tell.
#include "flash/repair_image_file.h"

#include <stdio.h>

int64_t OpenFileSize(std::FILE* file) {
    if (_fseeki64(file, 0, SEEK_END) != 0) {
        return -1;
    }
    const __int64 end = _ftelli64(file);
    if (_fseeki64(file, 0, SEEK_SET) != 0) {
        return -1;
    }
    return end < 0 ? -1 : static_cast<int64_t>(end);
}
