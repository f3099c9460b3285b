/*
 * Supplies the Linux test line as one pseudo-terminal pair. The near name is the slave's path, and
 * the far end's sends and reads go to the master. A pair that will not open fails the test rather
 * than skipping it.
 */
#include "tests/serial/test_line.h"

#include "tests/serial/pty_pair.h"

namespace {

class PtyLine : public TestLine {
public:
    bool ok() const { return pty_.ok(); }
    const std::string& NearName() const override { return pty_.slave_path(); }
    void SendFromFar(const std::string& bytes) override { pty_.SendFromMaster(bytes); }
    std::string ReceiveAtFar(size_t count, int timeout_ms) override {
        return pty_.ReceiveAtMaster(count, timeout_ms);
    }

private:
    PtyPair pty_;
};

}  // namespace

std::unique_ptr<TestLine> OpenTestLine(bool* skip, std::string* why) {
    auto line = std::make_unique<PtyLine>();
    if (!line->ok()) {
        *skip = false;
        *why = "no pseudo-terminal available";
        return nullptr;
    }
    return line;
}
