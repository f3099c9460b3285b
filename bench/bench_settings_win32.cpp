// The bench's settings under its registry key: one value each, texts as REG_SZ, the ports as
// one comma-separated text (no name or identity holds a comma).
#include "bench/bench_settings.h"

#include <windows.h>

#include "bench/bench_options.h"
#include "winframe/wide_text.h"

namespace {

constexpr wchar_t kKey[] = L"Software\\RepairVELDLoader\\Bench";

// Closes the opened key when it goes out of scope, on every return path; copying is deleted so
// that no key is closed twice.
class RegistryKey {
public:
    explicit RegistryKey(HKEY key) : key_(key) {}
    ~RegistryKey() {
        if (key_ != nullptr) {
            RegCloseKey(key_);
        }
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    bool Text(const wchar_t* name, std::wstring& value) const {
        wchar_t buffer[2048] = {};
        // The size leaves the last wchar_t of the zeroed buffer untouched, so a value stored
        // without its terminator still ends in a zero; a longer value fails the query and reads as
        // absent.
        DWORD size = sizeof(buffer) - sizeof(wchar_t);
        DWORD type = 0;
        if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
                ERROR_SUCCESS ||
            type != REG_SZ) {
            return false;
        }
        value = buffer;
        return true;
    }
    bool SetText(const wchar_t* name, const std::wstring& value) {
        // The size in bytes counts the terminating zero as well.
        return RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
               ERROR_SUCCESS;
    }

private:
    HKEY key_;
};

}  // namespace

BenchSettings LoadBenchSettings() {
    BenchSettings settings;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &opened) != ERROR_SUCCESS) {
        return settings;
    }
    const RegistryKey key(opened);
    std::wstring text;
    if (key.Text(L"Ports", text)) {
        // SplitPortList drops empty items, so an empty Ports text reads back as no ports.
        settings.ports = SplitPortList(Utf8FromWide(text));
    }
    // Only the text "1" counts as on; a missing value, any other text or another type reads as
    // off.
    settings.allAdapters = key.Text(L"AllAdapters", text) && text == L"1";
    if (key.Text(L"Match", text)) {
        settings.match = Utf8FromWide(text);
    }
    if (key.Text(L"RecordsFile", text)) {
        settings.recordsFile = AnsiFromWide(text);
    }
    if (key.Text(L"ImagePath", text)) {
        settings.imagePath = AnsiFromWide(text);
    }
    settings.hold = key.Text(L"Hold", text) && text == L"1";
    // The records file, image and hold alone do not make the settings known: without kept ports or
    // all adapters there are no slots to start with.
    settings.known = !settings.ports.empty() || settings.allAdapters;
    return settings;
}

bool SaveBenchSettings(const BenchSettings& settings) {
    HKEY created = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &created,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    RegistryKey key(created);
    std::string ports;
    for (const std::string& port : settings.ports) {
        ports += (ports.empty() ? "" : ",") + port;
    }
    // The values are written in this order, and && stops at the first that fails: the earlier
    // values stay written and the later ones keep what they held.
    return key.SetText(L"Ports", WideFromUtf8(ports)) &&
           key.SetText(L"AllAdapters", settings.allAdapters ? L"1" : L"0") &&
           key.SetText(L"Match", WideFromUtf8(settings.match)) &&
           key.SetText(L"RecordsFile", WideFromAnsi(settings.recordsFile)) &&
           key.SetText(L"ImagePath", WideFromAnsi(settings.imagePath)) &&
           key.SetText(L"Hold", settings.hold ? L"1" : L"0");
}
