// What is decided about file identities on every platform, so that it is tried everywhere:
// which two identities may be one file when the system gives no index, and which names
// Windows opens as a device rather than a file.
#include "records/file_identity.h"

#include "serial/port_names.h"

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

bool MayBeOneFile(const FileIdentity& a, const FileIdentity& b) {
    if (a == b) {
        return true;
    }
    // Without an index the same file may be spelled otherwise (a mapped drive and its UNC
    // path, a substituted drive): its name on the same volume is taken for it.
    return a.volume == b.volume && (a.index == 0 || b.index == 0) && !a.name.empty() &&
           a.name == b.name;
}

std::string FinalName(const std::string& path) {
    const size_t end = path.find_last_not_of("/\\");
    if (end == std::string::npos) {
        return std::string();
    }
    const size_t separator = path.find_last_of("/\\", end);
    const size_t start = separator == std::string::npos ? 0 : separator + 1;
    return path.substr(start, end + 1 - start);
}

bool NamesDevice(const std::string& path) {
    // \\.\ or //./: the device namespace, never a file.
    if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == '.' &&
        IsSeparator(path[3])) {
        return true;
    }
    std::string name = FinalName(path);
    if (name.size() > 2 && name[1] == ':') {
        name.erase(0, 2);  // C:COM3, relative to a drive
    }
    // Windows opens a port's name in any folder and with any extension as the port.
    name = name.substr(0, name.find_first_of(".:"));
    name.erase(name.find_last_not_of(' ') + 1);
    return IsComName(name);
}
