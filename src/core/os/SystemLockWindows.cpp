#include "core/os/SystemLock.h"
#include "core/os/SystemReason.h"

#include <cerrno>

#include <windows.h>

namespace {

std::string utf8(const std::wstring& text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(std::size_t(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), length,
                            nullptr, nullptr);
    return bytes;
}

// The program file's name without its folder and ".exe"; "" when it cannot be asked.
std::string nameOf(HANDLE process)
{
    std::wstring image(MAX_PATH, L'\0');
    DWORD length = DWORD(image.size());
    if (!QueryFullProcessImageNameW(process, 0, image.data(), &length))
        return std::string();
    image.resize(length);
    image = image.substr(image.find_last_of(L"\\/") + 1);
    if (const std::size_t dot = image.find_last_of(L'.'); dot != std::wstring::npos)
        image.resize(dot);
    return utf8(image);
}

} // namespace

namespace SystemLock {

std::int64_t processId()
{
    return std::int64_t(GetCurrentProcessId());
}

std::string ownName()
{
    return nameOf(GetCurrentProcess());
}

std::string hostName()
{
    // The computer's NetBIOS name, as %COMPUTERNAME% has it, which locks have always named.
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &length))
        return std::string();
    return utf8(std::wstring(name, length));
}

bool isRunning(std::int64_t pid, const std::string& name)
{
    if (pid <= 0 || pid > std::int64_t(MAXDWORD))
        return false;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (process == nullptr)
        // A process of another user that may not be looked at still runs.
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD exitCode = 0;
    const bool active = GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
    const std::string running = active ? nameOf(process) : std::string();
    CloseHandle(process);
    return active && (running.empty() || running == name);
}

Taken take(const SystemCalls::Path& path, const std::string& bytes)
{
    // Others may read who holds it, but neither write nor remove it while this handle is open;
    // when the process ends, however it ends, the system closes the handle.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // A lock being removed, or held open by a copy that is reading or writing it.
        if (code == ERROR_SHARING_VIOLATION ||
            (code == ERROR_ACCESS_DENIED &&
             GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES))
            return Taken{{}, EEXIST};
        return Taken{{}, SystemReason::fromWindows(code)};
    }
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) ||
        written != bytes.size() || !FlushFileBuffers(file)) {
        const int error = written != bytes.size() && GetLastError() == ERROR_SUCCESS
                              ? EIO
                              : SystemReason::fromWindows(GetLastError());
        CloseHandle(file);
        DeleteFileW(path.c_str());
        return Taken{{}, error};
    }
    return Taken{SystemCalls::Handle{reinterpret_cast<std::intptr_t>(file)}, 0};
}

void release(const SystemCalls::Path& path, SystemCalls::Handle handle)
{
    if (!handle.valid())
        return;
    CloseHandle(reinterpret_cast<HANDLE>(handle.value));
    // Another copy reading who held it keeps it open for a moment.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND)
            return;
        Sleep(10);
    }
}

bool removeUnheld(const SystemCalls::Path& path)
{
    // A held lock is open without sharing its removal: the system refuses this then.
    return DeleteFileW(path.c_str()) != 0;
}

} // namespace SystemLock
