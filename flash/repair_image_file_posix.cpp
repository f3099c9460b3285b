// OpenFileSize with fseeko and ftello; 64-bit offsets on 32-bit systems too.
#define _FILE_OFFSET_BITS 64

#include "flash/repair_image_file.h"

#include <stdio.h>
#include <sys/types.h>

int64_t OpenFileSize(std::FILE* file) {
    if (fseeko(file, 0, SEEK_END) != 0) {
        return -1;
    }
    const off_t end = ftello(file);
    if (fseeko(file, 0, SEEK_SET) != 0) {
        return -1;
    }
    return end < 0 ? -1 : static_cast<int64_t>(end);
}
