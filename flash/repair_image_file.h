// The size of an open file, learnt with 64-bit seeks so that files of 2 GiB and more show
// their true size. One implementation per platform (repair_image_file_posix.cpp,
// repair_image_file_win32.cpp).
#pragma once

#include <cstdint>
#include <cstdio>

// The file's size in bytes, with the position left at the start; -1 when it cannot be learnt.
int64_t OpenFileSize(std::FILE* file);
