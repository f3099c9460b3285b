// The per-handle table behind port_side_state.h. Ports are used by several threads of a
// station at once, so the table has its own lock; a lookup per read or write is nothing
// against a byte time on the line.
#include "serial/port_side_state.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

struct SideState {
    std::string unread;
    bool deviceGone = false;
};

std::mutex& TableLock() {
    static std::mutex lock;
    return lock;
}

std::map<PortHandle, SideState>& Table() {
    static std::map<PortHandle, SideState> table;
    return table;
}

}  // namespace

uint32_t TakeUnreadBytes(PortHandle port, void* buffer, uint32_t count) {
    std::lock_guard<std::mutex> hold(TableLock());
    auto found = Table().find(port);
    if (found == Table().end() || found->second.unread.empty()) {
        return 0;
    }
    std::string& unread = found->second.unread;
    const uint32_t taken = count < unread.size() ? count : static_cast<uint32_t>(unread.size());
    std::memcpy(buffer, unread.data(), taken);
    unread.erase(0, taken);
    return taken;
}

void UnreadPort(PortHandle port, const void* bytes, uint32_t count) {
    std::lock_guard<std::mutex> hold(TableLock());
    Table()[port].unread.insert(0, static_cast<const char*>(bytes), count);
}

void MarkDeviceGone(PortHandle port) {
    std::lock_guard<std::mutex> hold(TableLock());
    Table()[port].deviceGone = true;
}

bool PortDeviceGone(PortHandle port) {
    std::lock_guard<std::mutex> hold(TableLock());
    auto found = Table().find(port);
    return found != Table().end() && found->second.deviceGone;
}

void ForgetPort(PortHandle port) {
    std::lock_guard<std::mutex> hold(TableLock());
    Table().erase(port);
}
