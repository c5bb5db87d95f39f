// folder_lock.h on Windows: a named mutex whose name is a hash of the folder's full path, in
// capitals (Windows' names are case-blind), in the session's namespace.
#include "tools/flightcap/files/folder_lock.h"

#include <windows.h>

#include <cstdint>
#include <cwctype>
#include <string>
#include <vector>

#include "tools/flightcap/messages/failed_call.h"
#include "tools/flightcap/messages/shown_text.h"
#include "tools/flightcap/messages/usage_error.h"
#include "tools/flightcap/messages/windows/wide_text.h"

namespace {

// FNV-1a over the UTF-16 units: a name of fixed length for a path of any length.
std::wstring lockName(const std::filesystem::path& folder) {
    std::vector<wchar_t> full(32768);
    const DWORD length =
        GetFullPathNameW(folder.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    std::wstring path =
        length > 0 && length < full.size() ? std::wstring(full.data(), length) : folder.native();
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) {
        path.pop_back();
    }
    uint64_t hash = 14695981039346656037u;
    for (const wchar_t unit : path) {
        const wchar_t folded = unit == L'/' ? L'\\' : static_cast<wchar_t>(std::towupper(unit));
        hash = (hash ^ static_cast<uint16_t>(folded)) * 1099511628211u;
    }
    static constexpr wchar_t hex[] = L"0123456789abcdef";
    std::wstring name = L"Local\\flightcap-folder-";
    for (int shift = 60; shift >= 0; shift -= 4) {
        name += hex[(hash >> shift) & 15];
    }
    return name;
}

}  // namespace

FolderLock::FolderLock(const std::filesystem::path& folder) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, lockName(folder).c_str());
    // A run that ended while holding it leaves it abandoned, and the next one takes it.
    const DWORD waited = mutex != nullptr ? WaitForSingleObject(mutex, INFINITE) : WAIT_FAILED;
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        const DWORD error = GetLastError();
        if (mutex != nullptr) {
            CloseHandle(mutex);
        }
        throw RunFailure(failedCall("lock", folder, systemMessage(error)));
    }
    handle_ = mutex;
}

FolderLock::~FolderLock() {
    ReleaseMutex(static_cast<HANDLE>(handle_));
    CloseHandle(static_cast<HANDLE>(handle_));
}
