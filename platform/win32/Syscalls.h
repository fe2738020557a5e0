#pragma once

#include <windows.h>

#include "platform/ScopedCalls.h"

namespace sonikor::platform {

// Every Windows call of this platform layer that touches files, folders, the console or the
// process, behind one table so that tests can make any of them fail on purpose (a read that
// breaks off halfway through a copy, a full disk, a refused rename). Each entry has the type and
// the name of the call itself; the table is read on every call. Left out are the calls that only
// compute (text conversion and case mapping, the system's words for an error, comparing two
// times), the look-up of whether wine runs the program, and the last error itself, through which
// the entries report.
struct Syscalls {
    // Files.
    decltype(::CreateFileW)* CreateFileW;
    decltype(::ReadFile)* ReadFile;
    decltype(::WriteFile)* WriteFile;
    decltype(::FlushFileBuffers)* FlushFileBuffers;
    decltype(::CloseHandle)* CloseHandle;
    decltype(::GetFileType)* GetFileType;
    decltype(::GetFileInformationByHandle)* GetFileInformationByHandle;
    decltype(::GetFileSizeEx)* GetFileSizeEx;
    decltype(::SetFileTime)* SetFileTime;
    decltype(::GetFinalPathNameByHandleW)* GetFinalPathNameByHandleW;
    // Names.
    decltype(::GetFileAttributesW)* GetFileAttributesW;
    decltype(::GetFileAttributesExW)* GetFileAttributesExW;
    decltype(::SetFileAttributesW)* SetFileAttributesW;
    decltype(::MoveFileExW)* MoveFileExW;
    decltype(::DeleteFileW)* DeleteFileW;
    decltype(::GetFullPathNameW)* GetFullPathNameW;
    decltype(::GetModuleFileNameW)* GetModuleFileNameW;
    decltype(::GetCurrentDirectoryW)* GetCurrentDirectoryW;
    // Folders.
    decltype(::FindFirstFileExW)* FindFirstFileExW;
    decltype(::FindNextFileW)* FindNextFileW;
    decltype(::FindClose)* FindClose;
    decltype(::CreateDirectoryW)* CreateDirectoryW;
    // Volumes.
    decltype(::GetVolumePathNameW)* GetVolumePathNameW;
    decltype(::GetVolumeInformationW)* GetVolumeInformationW;
    decltype(::GetDiskFreeSpaceExW)* GetDiskFreeSpaceExW;
    decltype(::GetDiskFreeSpaceW)* GetDiskFreeSpaceW;
    // The lock of a whole-file update.
    decltype(::CreateMutexW)* CreateMutexW;
    decltype(::WaitForSingleObject)* WaitForSingleObject;
    decltype(::ReleaseMutex)* ReleaseMutex;
    // The process and its sources of unique names.
    decltype(::QueryPerformanceCounter)* QueryPerformanceCounter;
    decltype(::GetCurrentProcessId)* GetCurrentProcessId;
    decltype(::OpenProcess)* OpenProcess;  // only to ask whether a process is there
    // The console and the stop events of the companion.
    decltype(::GetStdHandle)* GetStdHandle;
    decltype(::GetConsoleMode)* GetConsoleMode;
    decltype(::WriteConsoleW)* WriteConsoleW;
    decltype(::SetConsoleCtrlHandler)* SetConsoleCtrlHandler;
};

// The table in use; the real calls unless a test replaced them.
Syscalls& Sys() noexcept;
// The real calls.
const Syscalls& RealSyscalls() noexcept;

// Replaces the table for its lifetime (tests only).
using ScopedSyscalls = ScopedCalls<Syscalls, Sys>;

}  // namespace sonikor::platform
