// The Windows line: REPAIRVELD_TEST_COM_A names the port under test, REPAIRVELD_TEST_COM_B
// its peer; the runner joins the two.
#include "tests/serial/test_line.h"

#include <chrono>
#include <cstdlib>
#include <utility>

#include "serial/serial_port.h"

namespace {

class ComPairLine : public TestLine {
public:
    ComPairLine(std::string near_name, PortHandle far)
        : near_name_(std::move(near_name)), far_(far) {}
    ~ComPairLine() override { ClosePort(far_); }

    const std::string& NearName() const override { return near_name_; }
    void SendFromFar(const std::string& bytes) override {
        WritePort(far_, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    std::string ReceiveAtFar(size_t count, int timeout_ms) override {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        std::string received;
        char chunk[512];
        while (received.size() < count && Clock::now() < deadline) {
            const size_t wanted = count - received.size();
            const uint32_t n =
                ReadPort(far_, chunk,
                         static_cast<uint32_t>(wanted < sizeof(chunk) ? wanted : sizeof(chunk)));
            received.append(chunk, n);
        }
        return received;
    }

private:
    std::string near_name_;
    PortHandle far_;
};

}  // namespace

std::unique_ptr<TestLine> OpenTestLine(bool* skip, std::string* why) {
    const char* near_name = std::getenv("REPAIRVELD_TEST_COM_A");
    const char* far_name = std::getenv("REPAIRVELD_TEST_COM_B");
    if (near_name == nullptr || far_name == nullptr) {
        *skip = true;
        *why = "REPAIRVELD_TEST_COM_A and REPAIRVELD_TEST_COM_B name no linked COM ports";
        return nullptr;
    }
    const PortHandle far = OpenComPort(far_name);
    if (far == kInvalidPortHandle) {
        *skip = false;
        *why = std::string("the peer port ") + far_name + " does not open";
        return nullptr;
    }
    ConfigureComPort(far);
    return std::make_unique<ComPairLine>(near_name, far);
}
