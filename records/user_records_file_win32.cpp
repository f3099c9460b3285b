/*
 * Builds the records file's path under the user's local application data folder, which Windows
 * creates when missing, after making the program's own subfolder.
 */
#include "records/user_records_file.h"

#include <windows.h>
#include <shlobj.h>

std::string UserRecordsFile() {
    char folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0,
                                folder))) {
        return std::string();
    }
    const std::string own = std::string(folder) + "\\RepairVELDLoader";
    CreateDirectoryA(own.c_str(), nullptr);  // already there, or the append will say why not
    return own + "\\repairs.jsonl";
}
