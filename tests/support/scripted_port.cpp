// The port operations of serial/serial_port.h and the scan's probe served by ScriptedPort, all
// of them: a program that links this and the port layer takes none of the port layer's.
#include "tests/support/scripted_port.h"

#include <algorithm>
#include <cstring>

#include "flash/flash_state.h"
#include "serial/port_probe.h"

// One function-local static instance serves the tests and every free port function below, so a
// test's script and the code under test always share the same steps, writes and counters.
ScriptedPort& ScriptedPort::Instance() {
    static ScriptedPort port;
    return port;
}

// Assigning a fresh object clears the script, the recorded writes, every counter and flag, and the
// watched state pointer, so nothing carries over between tests or between cases of one test.
void ScriptedPort::Reset() {
    *this = ScriptedPort();
}

void ScriptedPort::AddBytes(const std::string& bytes) {
    steps_.push_back(Step{bytes});
}

void ScriptedPort::AddEmptyRead() {
    steps_.push_back(Step{});
}

std::string ScriptedPort::WrittenBytes() const {
    std::string all;
    for (const WrittenBlock& block : writes_) {
        all += block.bytes;
    }
    return all;
}

PortHandle ScriptedPort::Open(const char*) {
    if (failOpen_) {
        return kInvalidPortHandle;
    }
    ++openCount_;
    return kScriptedHandle;
}

bool ScriptedPort::Configure(PortHandle port) const {
    return port == kScriptedHandle && !refuseTimeouts_;
}

// Serves up to count bytes of the current step and moves on only when that step is used up. For
// example, step "55RX" read with count 3 gives "55R", and the next read gives "X" and advances. An
// empty step has nothing left, so it advances at once and counts as an empty read, as does any
// read past the script's end.
uint32_t ScriptedPort::Read(void* buffer, uint32_t count) {
    ++reads_;
    if (next_ >= steps_.size()) {
        ++emptyReads_;
        return 0;
    }
    Step& step = steps_[next_];
    const size_t left = step.bytes.size() - step.served;
    const uint32_t served = static_cast<uint32_t>(std::min<size_t>(count, left));
    std::memcpy(buffer, step.bytes.data() + step.served, served);
    step.served += served;
    if (step.served == step.bytes.size()) {
        ++next_;
    }
    if (served == 0) {
        ++emptyReads_;
    }
    return served;
}

// Every write reports all count bytes as written. When a state is watched, its counters are copied
// under that state's lock, so each block shows the counters at the moment it was sent.
uint32_t ScriptedPort::Write(const void* buffer, uint32_t count) {
    WrittenBlock block{std::string(static_cast<const char*>(buffer), count), 0, 0, 0};
    if (watched_ != nullptr) {
        StateLockHold hold(watched_->StateLock);
        block.chunkTotal = watched_->ChunkTotal;
        block.chunkCount = watched_->ChunkCount;
        block.stageCount = watched_->StageCount;
    }
    writes_.push_back(block);
    return count;
}

// Inserting at the current step's served offset makes the returned bytes the very next ones read.
// Past the script's end, a new step is appended to hold them.
void ScriptedPort::Unread(const void* bytes, uint32_t count) {
    Step& step = next_ < steps_.size() ? steps_[next_] : steps_.emplace_back();
    step.bytes.insert(step.served, static_cast<const char*>(bytes), count);
}

// Only counts; IsOpen compares opens against closes.
void ScriptedPort::Close() {
    ++closeCount_;
}

PortHandle OpenComPort(const char* name) {
    return ScriptedPort::Instance().Open(name);
}

bool ConfigureComPort(PortHandle port) {
    return ScriptedPort::Instance().Configure(port);
}

// The handle is ignored, because every handle maps to the one scripted instance.
uint32_t ReadPort(PortHandle, void* buffer, uint32_t count) {
    return ScriptedPort::Instance().Read(buffer, count);
}

uint32_t WritePort(PortHandle, const void* buffer, uint32_t count) {
    return ScriptedPort::Instance().Write(buffer, count);
}

void ClosePort(PortHandle) {
    ScriptedPort::Instance().Close();
}

bool PortDeviceGone(PortHandle) {
    return ScriptedPort::Instance().DeviceGone();
}

void UnreadPort(PortHandle, const void* bytes, uint32_t count) {
    ScriptedPort::Instance().Unread(bytes, count);
}

// A successful probe opens and then closes, so it adds one to both the open count and the close
// count.
bool ProbeComPort(const char* name) {
    const PortHandle port = ScriptedPort::Instance().Open(name);
    if (port == kInvalidPortHandle) {
        return false;
    }
    ScriptedPort::Instance().Close();
    return true;
}
