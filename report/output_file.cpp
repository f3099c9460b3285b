#include "report/output_file.h"

#include <cerrno>
#include <cstring>

OutputFile::~OutputFile() {
    Discard();
}

std::string OutputFile::WorkingName(const std::string& target) {
    return target + ".tmp";
}

bool OutputFile::Open(const std::string& target, std::string& error) {
    Discard();
    writeError_ = 0;
    file_ = std::fopen(WorkingName(target).c_str(), "wb");
    if (file_ == nullptr) {
        error = "cannot write '" + target + "': " + std::strerror(errno);
        return false;
    }
    target_ = target;
    return true;
}

void OutputFile::Write(const std::string& bytes) {
    if (writeError_ == 0 && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        writeError_ = errno != 0 ? errno : EIO;
    }
}

bool OutputFile::Commit(std::string& error) {
    if (writeError_ == 0 && std::fflush(file_) != 0) {
        writeError_ = errno != 0 ? errno : EIO;
    }
    if (writeError_ != 0) {
        return Fail(std::strerror(writeError_), error);
    }
    std::string reason;
    if (!SyncToDisk(file_, reason)) {
        return Fail(reason, error);
    }
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (closed != 0) {
        return Fail(std::strerror(errno != 0 ? errno : EIO), error);
    }
    if (!MoveOver(WorkingName(target_), target_, reason)) {
        return Fail(reason, error);
    }
    target_.clear();
    return true;
}

void OutputFile::Discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!target_.empty()) {
        std::remove(WorkingName(target_).c_str());
        target_.clear();
    }
}

bool OutputFile::Fail(const std::string& reason, std::string& error) {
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
