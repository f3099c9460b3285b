/*
 * Writes a report file through a working file. Open finds the place the bytes replace and creates
 * the working file beside it. Write appends and keeps the first failure. Commit flushes, syncs,
 * closes and moves the working file over that place. A failure in Commit, like Discard or the
 * destructor, closes and removes the working file, so the object is used again only through a new
 * Open.
 */
#include "report/output_file.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

OutputFile::~OutputFile() {
    Discard();
}

std::string WorkingCandidate(const std::string& place) {
    // Names that differ from one call, and from one program, to the next: the clock and where
    // the program lies in memory seed them. Exclusive creation, not the name, keeps a working
    // file to one report; a name taken only costs another.
    static uint32_t state =
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&state));
    // One linear congruential step per call; the seed is taken only on the first call.
    state = state * 1664525u + 1013904223u;
    char suffix[16];
    // ".%08x.tmp" is 13 characters, so with its terminator it fits in 16.
    std::snprintf(suffix, sizeof(suffix), ".%08x.tmp", static_cast<unsigned>(state));
    return place + suffix;
}

bool OutputFile::Open(const std::string& target, std::string& error) {
    Discard();
    writeError_ = 0;
    std::string reason;
    if (!OutputPlace(target, place_, reason) || !CreateWorking(place_, working_, reason)) {
        error = "cannot write '" + target + "': " + reason;
        return false;
    }
    target_ = target;
    return true;
}

void OutputFile::Write(const std::string& bytes) {
    // Once a write has failed, later writes are skipped, so the first error is the one Commit
    // tells.
    if (writeError_ == 0 &&
        std::fwrite(bytes.data(), 1, bytes.size(), working_.file) != bytes.size()) {
        writeError_ = errno != 0 ? errno : EIO;
    }
}

bool OutputFile::Commit(std::string& error) {
    if (writeError_ == 0 && std::fflush(working_.file) != 0) {
        writeError_ = errno != 0 ? errno : EIO;
    }
    if (writeError_ != 0) {
        return Fail(std::strerror(writeError_), error);
    }
    std::string reason;
    if (!SyncToDisk(working_.file, reason)) {
        return Fail(reason, error);
    }
    const int closed = std::fclose(working_.file);
    // Nulled before the result is checked, so that Fail's Discard does not close the file a second
    // time.
    working_.file = nullptr;
    if (closed != 0) {
        return Fail(std::strerror(errno != 0 ? errno : EIO), error);
    }
    if (!MoveOver(working_.path, place_, reason)) {
        return Fail(reason, error);
    }
    working_ = WorkingFile();
    target_.clear();
    return true;
}

void OutputFile::Discard() {
    if (working_.file != nullptr) {
        std::fclose(working_.file);
        working_.file = nullptr;
    }
    if (!working_.path.empty()) {
        RemoveWorking(working_);
    }
    working_ = WorkingFile();
    target_.clear();
}

bool OutputFile::Fail(const std::string& reason, std::string& error) {
    // The message takes target_ before Discard clears it.
    error = "cannot write '" + target_ + "': " + reason;
    Discard();
    return false;
}

bool WriteWholeFile(const std::string& target, const std::string& bytes, std::string& error) {
    OutputFile file;
    if (!file.Open(target, error)) {
        return false;
    }
    file.Write(bytes);
    return file.Commit(error);
}
