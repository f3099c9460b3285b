// fake_port_bench FOLDER: the identity tests' bench of fake serial ports for scripts. Builds
// it under FOLDER (which must not exist), prints the environment that points repairveld at
// it, writes FOLDER/ready, and keeps the pseudo-terminals open until SIGTERM or SIGINT; then
// removes FOLDER.
#include <csignal>
#include <cstdio>
#include <fstream>

#include "tests/identity/fake_port_bench.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: fake_port_bench FOLDER\n", stderr);
        return 2;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    sigprocmask(SIG_BLOCK, &stop, nullptr);

    FakePortBench bench(kStandardBench, argv[1]);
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
