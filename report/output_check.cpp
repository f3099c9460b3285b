#include "report/output_check.h"

#include <utility>

#include "records/file_identity.h"

namespace {

// The folder a path names its file in, and the file's name there.
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos) {
        return {".", path};
    }
    return {path.substr(0, separator + 1), path.substr(separator + 1)};
}

// By the files' identities, one that may be the other taken for it; two files not there yet by
// their folders' and their names.
bool SameFile(const std::string& a, const std::string& b) {
    FileIdentity first;
    FileIdentity second;
    if (a == b) {
        return true;
    }
    const bool firstThere = IdentifyFile(a, first);
    const bool secondThere = IdentifyFile(b, second);
    if (firstThere || secondThere) {
        return firstThere && secondThere && MayBeOneFile(first, second);
    }
    const auto firstPlace = FolderAndName(a);
    const auto secondPlace = FolderAndName(b);
    return firstPlace.second == secondPlace.second && !firstPlace.second.empty() &&
           IdentifyFile(firstPlace.first, first) && IdentifyFile(secondPlace.first, second) &&
           MayBeOneFile(first, second);
}

// "a records file read", naming the input too when it is spelled otherwise.
std::string InputNamed(const std::string& name, const std::string& input) {
    return name == input ? std::string("a records file read")
                         : "the records file read as '" + input + "'";
}

}  // namespace

bool OutputsApartFromInputs(const std::vector<std::string>& inputs,
                            const std::vector<std::string>& outputs, std::string& error) {
    for (size_t n = 0; n < outputs.size(); ++n) {
        const std::string& output = outputs[n];
        for (const std::string& input : inputs) {
            if (SameFile(output, input)) {
                error =
                    "'" + output + "' is " + InputNamed(output, input) + ": it is not written over";
                return false;
            }
        }
        for (size_t earlier = 0; earlier < n; ++earlier) {
            if (SameFile(output, outputs[earlier])) {
                error = "'" + output + "' is named for two outputs";
                return false;
            }
        }
    }
    return true;
}
