#include "platform/WholeStream.h"

#include <windows.h>

#include "platform/win32/FileOps.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Syscalls.h"
#include "platform/win32/WideText.h"

namespace sonikor::platform {
namespace {

// Through the handle itself, below the C runtime and its text mode: no CR LF is joined and no
// 0x1A ends the list early.
StreamContent ReadToEnd(HANDLE file)
{
    StreamContent content;
    if (const DWORD error = win32::ReadAll(file, content.Bytes)) {
        content.Status = StreamStatus::CantRead;
        content.Error = static_cast<int>(error);
    }
    return content;
}

}  // namespace

StreamContent ReadWholeStream(const std::string& path)
{
    win32::Handle file(Sys().CreateFileW(win32::Widen(path).c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) {
        return {StreamStatus::CantOpen, static_cast<int>(::GetLastError()), {}};
    }
    return ReadToEnd(file.Get());
}

StreamContent ReadWholeStandardInput()
{
    const HANDLE input = Sys().GetStdHandle(STD_INPUT_HANDLE);
    if (input == INVALID_HANDLE_VALUE) {
        return {StreamStatus::CantRead, static_cast<int>(::GetLastError()), {}};
    }
    // Started without one: as empty as the null device that stands in for a closed one on POSIX.
    if (input == nullptr) {
        return {};
    }
    return ReadToEnd(input);
}

}  // namespace sonikor::platform
