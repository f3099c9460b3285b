#include "winframe/cstring.h"

BOOL CString::LoadString(UINT nID) {
    // With a zero buffer size the platform gives a pointer to the resource's own text.
    const wchar_t* resourceText = nullptr;
    const int length =
        ::LoadStringW(GetModuleHandleW(nullptr), nID, reinterpret_cast<LPWSTR>(&resourceText), 0);
    if (length <= 0 || resourceText == nullptr) {
        text_.clear();
        return FALSE;
    }
    text_.assign(resourceText, static_cast<size_t>(length));
    return TRUE;
}
