// CString: a UTF-16 text, here for loading string resources.
#pragma once

#include <windows.h>

#include <string>

class CString {
public:
    // FALSE, and an empty text, when the string resource does not exist.
    BOOL LoadString(UINT nID);
    bool IsEmpty() const { return text_.empty(); }
    const wchar_t* GetString() const { return text_.c_str(); }

private:
    std::wstring text_;
};
