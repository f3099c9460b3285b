// fake_port_bench FOLDER [NAME=DEVICE...]: the identity tests' bench of fake serial ports for
// scripts. Builds it under FOLDER (which must not exist), prints the environment that points
// repairveld at it, writes FOLDER/ready, and keeps the pseudo-terminals open until SIGTERM or
// SIGINT; then removes FOLDER. Each NAME=DEVICE puts the bench's port NAME (ttyUSB0) on
// DEVICE, e.g. a simulated board's pseudo-terminal, instead of a pseudo-terminal of its own.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "tests/identity/fake_port_bench.h"

namespace {

int Usage() {
    std::fputs("usage: fake_port_bench FOLDER [NAME=DEVICE...]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    std::map<std::string, std::string> devices;
    for (int index = 2; index < argc; ++index) {
        const std::string pair = argv[index];
        const size_t equals = pair.find('=');
        if (equals == std::string::npos) {
            return Usage();
        }
        devices[pair.substr(0, equals)] = pair.substr(equals + 1);
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    sigprocmask(SIG_BLOCK, &stop, nullptr);

    FakePortBench bench(kStandardBench, argv[1], devices);
    if (!bench.ok()) {
        std::fprintf(stderr, "fake_port_bench: cannot build the bench under %s\n", argv[1]);
        return 1;
    }
    std::printf("REPAIRVELD_DEVICE_DIR=%s\nREPAIRVELD_SYSFS_ROOT=%s\n", bench.devices().c_str(),
                bench.sysfs().c_str());
    std::fflush(stdout);
    std::ofstream(std::string(argv[1]) + "/ready") << "ready\n";
    int received = 0;
    sigwait(&stop, &received);
    return 0;
}
