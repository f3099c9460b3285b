// How many handles, GDI objects and USER objects a running program holds, read from another
// process. Where the system gives no count (Wine answers GetProcessHandleCount with 0 and
// GetGuiResources with ERROR_CALL_NOT_IMPLEMENTED), the nearest count it does give is read
// instead, and the source says which.
#pragma once

#include <windows.h>

#include <string>

struct ObjectCount {
    bool known = false;
    DWORD value = 0;
};

struct ProcessCounts {
    ObjectCount handles;
    ObjectCount gdi;
    ObjectCount user;
};

// Where the counts of the last reading came from.
struct CountSources {
    std::wstring handles;
    std::wstring gdi;
    std::wstring user;
};

class ProcessCounter {
public:
    explicit ProcessCounter(DWORD process_id);
    ProcessCounter(const ProcessCounter&) = delete;
    ProcessCounter& operator=(const ProcessCounter&) = delete;
    ~ProcessCounter();

    // False when the process cannot even be queried.
    bool Opened() const { return query_ != nullptr; }
    ProcessCounts Read();
    const CountSources& Sources() const { return sources_; }

private:
    ObjectCount Handles();
    ObjectCount GdiObjects();
    ObjectCount UserObjects();

    DWORD id_;
    // The least rights each reading needs: querying for the counts the system gives; reading
    // memory only where the GDI objects must be counted in the program's own handle table.
    HANDLE query_ = nullptr;
    HANDLE reader_ = nullptr;
    CountSources sources_;
};
