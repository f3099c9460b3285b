// A port double for the engine's tests: every read takes the next scripted step (bytes, or
// an empty read that costs no time), every write is recorded with its boundaries and with
// the run's counters at that moment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "serial/serial_port.h"

struct FlashState;

// The handle the scripted port opens as; the only one it configures.
constexpr PortHandle kScriptedHandle = 7;

struct WrittenBlock {
    std::string bytes;
    int32_t chunkTotal;
    int32_t chunkCount;
    int32_t stageCount;
};

class ScriptedPort {
public:
    static ScriptedPort& Instance();

    void Reset();
    // Reads serve these bytes, at most the count asked for per read.
    void AddBytes(const std::string& bytes);
    // One read that returns nothing.
    void AddEmptyRead();
    // Counters are snapshot from this state at each write (may be null).
    void WatchState(FlashState* state) { watched_ = state; }
    void FailOpen(bool fail) { failOpen_ = fail; }
    void RefuseTimeouts(bool refuse) { refuseTimeouts_ = refuse; }
    // The device goes away when the script has been read to its end (a pulled adapter).
    void GoneAtEnd(bool gone) { goneAtEnd_ = gone; }
    bool DeviceGone() const { return goneAtEnd_ && next_ >= steps_.size(); }

    const std::vector<WrittenBlock>& Writes() const { return writes_; }
    std::string WrittenBytes() const;
    int OpenCount() const { return openCount_; }
    int CloseCount() const { return closeCount_; }
    bool IsOpen() const { return openCount_ > closeCount_; }
    size_t ReadsLeft() const { return steps_.size() - next_; }
    // Reads that returned nothing, scripted or past the script's end.
    int EmptyReads() const { return emptyReads_; }
    int Reads() const { return reads_; }

    PortHandle Open(const char* name);
    bool Configure(PortHandle port) const;
    uint32_t Read(void* buffer, uint32_t count);
    uint32_t Write(const void* buffer, uint32_t count);
    // Puts bytes back in front of what the script serves next.
    void Unread(const void* bytes, uint32_t count);
    void Close();

private:
    struct Step {
        std::string bytes;  // empty: an empty read
        size_t served = 0;  // bytes already read: long scripts are read without copying
    };
    std::vector<Step> steps_;
    size_t next_ = 0;
    std::vector<WrittenBlock> writes_;
    FlashState* watched_ = nullptr;
    bool failOpen_ = false;
    bool refuseTimeouts_ = false;
    bool goneAtEnd_ = false;
    int openCount_ = 0;
    int closeCount_ = 0;
    int reads_ = 0;
    int emptyReads_ = 0;
};
