/*
 * Keeps the table of function pointers through which the platform code makes its Win32 calls.
 * Sys() hands out a changeable copy that starts out equal to the real functions, so replacing an
 * entry redirects later calls made through it anywhere in the program. RealSyscalls() gives the
 * constant table, from which the entries can be restored.
 */
#include "platform/win32/Syscalls.h"

namespace sonikor::platform {
namespace {

// Named entries: C++ wants them in the order of the declaration, so two entries of one type
// can't trade places unseen.
constexpr Syscalls Real = {
    .CreateFileW = ::CreateFileW,
    .ReadFile = ::ReadFile,
    .WriteFile = ::WriteFile,
    .FlushFileBuffers = ::FlushFileBuffers,
    .CloseHandle = ::CloseHandle,
    .GetFileType = ::GetFileType,
    .GetFileInformationByHandle = ::GetFileInformationByHandle,
    .GetFileSizeEx = ::GetFileSizeEx,
    .SetFileTime = ::SetFileTime,
    .GetFinalPathNameByHandleW = ::GetFinalPathNameByHandleW,
    .GetFileAttributesW = ::GetFileAttributesW,
    .GetFileAttributesExW = ::GetFileAttributesExW,
    .SetFileAttributesW = ::SetFileAttributesW,
    .MoveFileExW = ::MoveFileExW,
    .DeleteFileW = ::DeleteFileW,
    .GetFullPathNameW = ::GetFullPathNameW,
    .GetModuleFileNameW = ::GetModuleFileNameW,
    .GetCurrentDirectoryW = ::GetCurrentDirectoryW,
    .FindFirstFileExW = ::FindFirstFileExW,
    .FindNextFileW = ::FindNextFileW,
    .FindClose = ::FindClose,
    .CreateDirectoryW = ::CreateDirectoryW,
    .GetVolumePathNameW = ::GetVolumePathNameW,
    .GetVolumeInformationW = ::GetVolumeInformationW,
    .GetDiskFreeSpaceExW = ::GetDiskFreeSpaceExW,
    .GetDiskFreeSpaceW = ::GetDiskFreeSpaceW,
    .CreateMutexW = ::CreateMutexW,
    .WaitForSingleObject = ::WaitForSingleObject,
    .ReleaseMutex = ::ReleaseMutex,
    .QueryPerformanceCounter = ::QueryPerformanceCounter,
    .GetCurrentProcessId = ::GetCurrentProcessId,
    .OpenProcess = ::OpenProcess,
    .GetStdHandle = ::GetStdHandle,
    .GetConsoleMode = ::GetConsoleMode,
    .WriteConsoleW = ::WriteConsoleW,
    .SetConsoleCtrlHandler = ::SetConsoleCtrlHandler,
};

// A copy, so changes here never reach Real. The entries are plain pointers without a lock: replace
// them only while no other thread is calling through the table.
Syscalls current = Real;

}  // namespace

// Returned by reference: an entry set here is what the next WriteAll or ReadAll uses.
Syscalls& Sys() noexcept { return current; }
const Syscalls& RealSyscalls() noexcept { return Real; }

}  // namespace sonikor::platform
