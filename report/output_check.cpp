#include "report/output_check.h"

#include "records/file_identity.h"
#include "report/output_file.h"

namespace {

bool SameFile(const std::string& a, const std::string& b) {
    FileIdentity first;
    FileIdentity second;
    return a == b || (IdentifyFile(a, first) && IdentifyFile(b, second) && first == second);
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
        const std::string working = OutputFile::WorkingName(output);
        for (const std::string& input : inputs) {
            if (SameFile(output, input)) {
                error =
                    "'" + output + "' is " + InputNamed(output, input) + ": it is not written over";
                return false;
            }
            if (SameFile(working, input)) {
                error = "'" + output + "' would be written through '" + working + "', " +
                        InputNamed(working, input) + ": it is not written over";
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
