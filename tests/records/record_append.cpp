// record_append FILE WRITER COUNT [PAD]: appends COUNT records {"writer":WRITER,"n":N,
// "pad":"x..."} to FILE, each with PAD bytes of padding; exit status 1 at the first that fails.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/record_file.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: record_append FILE WRITER COUNT [PAD]\n", stderr);
        return 2;
    }
    const std::string writer = argv[2];
    const long count = std::strtol(argv[3], nullptr, 10);
    const std::string pad(argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 100, 'x');
    for (long n = 0; n < count; ++n) {
        const std::string line =
            "{\"writer\":" + writer + ",\"n\":" + std::to_string(n) + ",\"pad\":\"" + pad + "\"}";
        std::string error;
        if (!AppendRecordLine(argv[1], line, error)) {
            std::fprintf(stderr, "record_append: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
