// The Windows line: REPAIRVELD_TEST_COM_A names the port under test, REPAIRVELD_TEST_COM_B
// its peer; the runner joins the two.
#include "tests/serial/test_line.h"

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <utility>

#include "serial/serial_port.h"

namespace {

// Wine keeps share mode 0 for files only: a COM device opens a second time there.
bool RunningUnderWine() {
    // GetModuleHandleA takes no reference, so nothing is freed. Only Wine's ntdll exports
    // wine_get_version.
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != NULL && GetProcAddress(ntdll, "wine_get_version") != NULL;
}

// Owns the peer handle and closes it when destroyed. The port under test is held only by name, and
// each test opens it itself.
class ComPairLine : public TestLine {
public:
    ComPairLine(std::string port_name, PortHandle peer)
        : port_name_(std::move(port_name)), peer_(peer) {}
    ~ComPairLine() override { ClosePort(peer_); }

    const std::string& NearName() const override { return port_name_; }
    void SendFromFar(const std::string& bytes) override {
        WritePort(peer_, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    std::string ReceiveAtFar(size_t count, int timeout_ms) override {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        std::string received;
        char chunk[512];
        // The deadline is checked only between reads. A read still running when the deadline
        // passes can stretch the call by that read's own wait. Reads that return 0 bytes just go
        // round again until the deadline.
        while (received.size() < count && Clock::now() < deadline) {
            const size_t wanted = count - received.size();
            const uint32_t n =
                ReadPort(peer_, chunk,
                         static_cast<uint32_t>(wanted < sizeof(chunk) ? wanted : sizeof(chunk)));
            received.append(chunk, n);
        }
        return received;
    }
    std::string WhyNoExclusiveOpen() const override {
        // An empty result lets the test of a refused second open run. Under Wine it is skipped
        // with this reason.
        return RunningUnderWine() ? "Wine does not apply share mode 0 to COM devices"
                                  : std::string();
    }

private:
    std::string port_name_;
    PortHandle peer_;
};

}  // namespace

std::unique_ptr<TestLine> OpenTestLine(bool* skip, std::string* why) {
    const char* port_name = std::getenv("REPAIRVELD_TEST_COM_A");
    const char* peer_name = std::getenv("REPAIRVELD_TEST_COM_B");
    // Without both names there is no line for this run, so the test is skipped rather than failed.
    if (port_name == nullptr || peer_name == nullptr) {
        *skip = true;
        *why = "REPAIRVELD_TEST_COM_A and REPAIRVELD_TEST_COM_B name no linked COM ports";
        return nullptr;
    }
    const PortHandle peer = OpenComPort(peer_name);
    // Both ports were named but the peer will not open, which counts as a failure, not a skip.
    if (peer == kInvalidPortHandle) {
        *skip = false;
        *why = std::string("the peer port ") + peer_name + " does not open";
        return nullptr;
    }
    // The peer is configured before the line is handed out, so the first SendFromFar already uses
    // these settings.
    ConfigureComPort(peer);
    return std::make_unique<ComPairLine>(port_name, peer);
}
