/*
 * Packs Win32 file information into a FileStamp, reads and writes whole contents through a handle,
 * and creates temporary files under fresh names. File calls go through the Sys() table, and a
 * failed one has its error number read straight afterwards, before another call can change it.
 * CreateTemporary draws names from TemporaryName until an exclusive create succeeds, and the
 * caller then owns the raw handle.
 */
#include "platform/win32/FileOps.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/win32/Syscalls.h"

namespace sonikor::platform::win32 {
namespace {

// FILETIME counts 100 ns steps from 1601-01-01.
constexpr std::int64_t FileTimeAt1970 = 116'444'736'000'000'000;

}  // namespace

FileStamp StampOf(const BY_HANDLE_FILE_INFORMATION& info) noexcept
{
    // Widened before the shift, since shifting a 32-bit DWORD by 32 is undefined.
    const std::int64_t ticks = static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                                         info.ftLastWriteTime.dwLowDateTime);
    // Ticks become nanoseconds since 1970: 116'444'736'010'000'000 ticks leave 10'000'000, which
    // is 1'000'000'000 ns or one second.
    return {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
            (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow, (ticks - FileTimeAt1970) * 100};
}

std::wstring TemporaryName()
{
    static std::atomic<std::uint64_t> counter{0};
    LARGE_INTEGER now {};
    Sys().QueryPerformanceCounter(&now);
    std::uint64_t bits = static_cast<std::uint64_t>(now.QuadPart) ^
                         (static_cast<std::uint64_t>(Sys().GetCurrentProcessId()) << 40);
    // The multiplier is odd, so different counter values give different products modulo 2^64: two
    // threads reading the same clock value still get different names.
    bits ^= (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15u;
    static constexpr wchar_t hex[] = L"0123456789abcdef";
    std::wstring name = L".sonikor-";
    // Highest digit first and zeros kept, so the name has a fixed length: 0x1F ends in "001f".
    for (int shift = 60; shift >= 0; shift -= 4) {
        name.push_back(hex[(bits >> shift) & 0xF]);
    }
    return name + L".tmp";
}

DWORD WriteAll(HANDLE file, std::string_view data) noexcept
{
    while (!data.empty()) {
        // WriteFile takes a 32-bit count, so 2.5 GiB is asked for as 1, 1 and 0.5 GiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        DWORD written = 0;
        if (!Sys().WriteFile(file, data.data(), chunk, &written, nullptr)) {
            return ::GetLastError();
        }
        // Without this a write that succeeds with no bytes would repeat forever.
        if (written == 0) {
            return ERROR_DISK_FULL;
        }
        data.remove_prefix(written);
    }
    return 0;
}

DWORD ReadAll(HANDLE file, std::string& content)
{
    content.clear();
    LARGE_INTEGER size {};
    // The size is only a hint for the reservation: when it is unknown or zero, the loop below
    // still reads to the end.
    if (Sys().GetFileSizeEx(file, &size) && size.QuadPart > 0) {
        content.reserve(static_cast<std::size_t>(size.QuadPart));
    }
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        DWORD got = 0;
        if (!Sys().ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_BROKEN_PIPE) {
                return 0;
            }
            // Swapping frees the memory too, which clear() needn't do.
            std::string().swap(content);
            return error;
        }
        if (got == 0) {
            return 0;
        }
        content.append(buffer.data(), got);
    }
}

HANDLE CreateTemporary(const std::wstring& folderPrefix, std::wstring& path) noexcept
{
    try {
        for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
            path = folderPrefix + TemporaryName();
            const HANDLE file = Sys().CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                  FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                return file;
            }
            const DWORD error = ::GetLastError();
            // Only a taken name is worth another try; other errors end the loop at once.
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
                path.clear();
                ::SetLastError(error);
                return INVALID_HANDLE_VALUE;
            }
        }
    } catch (...) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        path.clear();
        return INVALID_HANDLE_VALUE;
    }
    path.clear();
    ::SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

}  // namespace sonikor::platform::win32
