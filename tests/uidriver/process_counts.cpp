/*
 * Counts a process's open handles, GDI objects and USER objects. Each count first asks a system
 * call and falls back where that call gives nothing: to the system-wide handle list, to the GDI
 * handle table read from the process's memory, or to counting its windows. Each Read records in
 * sources_ which way each count was taken. An ObjectCount left unknown means no way worked.
 */
#include "tests/uidriver/process_counts.h"

#include <winternl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// NtQuerySystemInformation returns this status when the buffer is too small; the loop below grows
// the buffer for as long as it gets it.
constexpr NTSTATUS kStatusInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
constexpr SYSTEM_INFORMATION_CLASS kSystemExtendedHandleInformation =
    static_cast<SYSTEM_INFORMATION_CLASS>(64);

// One open handle of the system's list, as NtQuerySystemInformation gives it.
struct SystemHandleEntry {
    void* object;
    ULONG_PTR process_id;
    ULONG_PTR handle_value;
    ULONG granted_access;
    USHORT creator_back_trace_index;
    USHORT object_type_index;
    ULONG attributes;
    ULONG reserved;
};

struct SystemHandleList {
    ULONG_PTR count;
    ULONG_PTR reserved;
    // Declared with one entry, but the list runs on past the struct for count entries, bounded
    // below by the buffer's size.
    SystemHandleEntry entries[1];
};

// The process's GDI handle table, which its PEB points to: 65536 entries of 24 bytes (the
// layout of 64-bit Windows, which Wine uses in both builds); an entry in use has a type.
// The driver and the program are of one build, so the PEB has the driver's own layout.
constexpr size_t kGdiTableEntries = 0x10000;
constexpr size_t kGdiEntrySize = 24;
constexpr size_t kGdiEntryTypeOffset = 14;
constexpr size_t kPebGdiTableOffset = sizeof(void*) == 8 ? 0xF8 : 0x94;

ObjectCount Known(DWORD value) {
    ObjectCount count;
    count.known = true;
    count.value = value;
    return count;
}

// The process's entries in the system's list of open handles.
ObjectCount CountListedHandles(DWORD process_id) {
    std::vector<unsigned char> buffer(256 * 1024);
    NTSTATUS status = kStatusInfoLengthMismatch;
    // At most eight tries, since handles may open between calls. Each too-small answer doubles the
    // buffer, or sets it to the reported need plus 65536 when that is larger. For example, at 256
    // KiB with 300 KiB needed, the buffer grows to 512 KiB.
    for (int attempt = 0; attempt < 8 && status == kStatusInfoLengthMismatch; ++attempt) {
        ULONG needed = 0;
        status = NtQuerySystemInformation(kSystemExtendedHandleInformation, buffer.data(),
                                          static_cast<ULONG>(buffer.size()), &needed);
        if (status == kStatusInfoLengthMismatch) {
            buffer.resize(buffer.size() * 2 > needed ? buffer.size() * 2 : needed + 65536);
        }
    }
    // Any other failure, or a list still too large after eight tries, leaves the count unknown.
    if (status != 0) {
        return ObjectCount();
    }
    const auto* list = reinterpret_cast<const SystemHandleList*>(buffer.data());
    // Only entries that fit in the buffer are read, even if count claims more.
    const size_t room =
        (buffer.size() - offsetof(SystemHandleList, entries)) / sizeof(SystemHandleEntry);
    DWORD count = 0;
    for (size_t i = 0; i < list->count && i < room; ++i) {
        count += list->entries[i].process_id == process_id ? 1 : 0;
    }
    return Known(count);
}

struct WindowCount {
    DWORD process_id;
    DWORD windows;
};

BOOL CALLBACK CountChild(HWND, LPARAM context) {
    ++reinterpret_cast<WindowCount*>(context)->windows;
    return TRUE;
}

// Counts a window of the process together with all its descendants. Windows of other processes are
// skipped, and enumeration always continues.
BOOL CALLBACK CountTopLevel(HWND window, LPARAM context) {
    WindowCount& count = *reinterpret_cast<WindowCount*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == count.process_id) {
        ++count.windows;
        EnumChildWindows(window, &CountChild, context);
    }
    return TRUE;
}

// Top-level windows, shown or not, their children, and message-only windows.
DWORD CountWindows(DWORD process_id) {
    WindowCount count{process_id, 0};
    EnumWindows(&CountTopLevel, reinterpret_cast<LPARAM>(&count));
    // EnumWindows does not list message-only windows, so they are walked here under HWND_MESSAGE.
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window != nullptr;
         window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) {
        CountTopLevel(window, reinterpret_cast<LPARAM>(&count));
    }
    return count.windows;
}

// GetGuiResources, or nothing where the system does not implement it.
bool AskGuiResources(HANDLE process, DWORD which, ObjectCount* count) {
    // Cleared first because 0 is also a valid count; only a set error marks the call as failed.
    SetLastError(ERROR_SUCCESS);
    const DWORD value = GetGuiResources(process, which);
    // Not implemented sends the caller to its fallback. Any other error with 0 still returns true,
    // leaving the count unknown, and no fallback is tried.
    if (value == 0 && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) {
        return false;
    }
    *count = value == 0 && GetLastError() != ERROR_SUCCESS ? ObjectCount() : Known(value);
    return true;
}

}  // namespace

// query_ is null when OpenProcess fails. The destructor closes only the handles that were opened,
// including reader_, which GdiObjects opens on first need.
ProcessCounter::ProcessCounter(DWORD process_id)
    : id_(process_id), query_(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id)) {}

ProcessCounter::~ProcessCounter() {
    if (reader_ != nullptr) {
        CloseHandle(reader_);
    }
    if (query_ != nullptr) {
        CloseHandle(query_);
    }
}

ProcessCounts ProcessCounter::Read() {
    ProcessCounts counts;
    counts.handles = Handles();
    counts.gdi = GdiObjects();
    counts.user = UserObjects();
    return counts;
}

ObjectCount ProcessCounter::Handles() {
    DWORD value = 0;
    // A running process always holds handles: 0 is Wine's answer for "not counted".
    if (GetProcessHandleCount(query_, &value) != FALSE && value > 0) {
        sources_.handles = L"GetProcessHandleCount";
        return Known(value);
    }
    sources_.handles = L"the system's handle list";
    return CountListedHandles(id_);
}

ObjectCount ProcessCounter::GdiObjects() {
    ObjectCount count;
    if (AskGuiResources(query_, GR_GDIOBJECTS, &count)) {
        sources_.gdi = L"GetGuiResources";
        return count;
    }
    sources_.gdi = L"the program's GDI handle table";
    // Opened once, with memory-read rights, and kept for later readings.
    if (reader_ == nullptr) {
        reader_ = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, id_);
    }
    PROCESS_BASIC_INFORMATION basic = {};
    ULONG length = 0;
    void* table = nullptr;
    // Follows the PEB's pointer to the table; if any step fails, count keeps the unknown value
    // AskGuiResources left.
    if (reader_ == nullptr ||
        NtQueryInformationProcess(reader_, ProcessBasicInformation, &basic, sizeof(basic),
                                  &length) != 0 ||
        !ReadProcessMemory(
            reader_,
            reinterpret_cast<const unsigned char*>(basic.PebBaseAddress) + kPebGdiTableOffset,
            &table, sizeof(table), nullptr) ||
        table == nullptr) {
        sources_.gdi += L" (not readable here)";
        return count;
    }
    std::vector<unsigned char> entries(kGdiTableEntries * kGdiEntrySize);
    if (!ReadProcessMemory(reader_, table, entries.data(), entries.size(), nullptr)) {
        sources_.gdi += L" (not readable here)";
        return count;
    }
    DWORD in_use = 0;
    for (size_t i = 0; i < kGdiTableEntries; ++i) {
        in_use += entries[i * kGdiEntrySize + kGdiEntryTypeOffset] != 0 ? 1 : 0;
    }
    return Known(in_use);
}

ObjectCount ProcessCounter::UserObjects() {
    ObjectCount count;
    if (AskGuiResources(query_, GR_USEROBJECTS, &count)) {
        sources_.user = L"GetGuiResources";
        return count;
    }
    sources_.user = L"the program's windows";
    // Always known: the number of the process's windows stands for its USER objects.
    return Known(CountWindows(id_));
}
