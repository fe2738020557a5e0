#include "platform/win32/FileOps.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace sonikor::platform::win32 {

std::size_t NameStart(std::string_view path) noexcept
{
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

std::wstring TemporaryName(std::wstring_view stem)
{
    static std::atomic<std::uint64_t> counter{0};
    LARGE_INTEGER now {};
    ::QueryPerformanceCounter(&now);
    std::uint64_t bits = static_cast<std::uint64_t>(now.QuadPart) ^
                         (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 40);
    bits ^= (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15u;
    static constexpr wchar_t hex[] = L"0123456789abcdef";
    std::wstring name = L".";
    name += stem;
    name += L"-";
    for (int shift = 60; shift >= 0; shift -= 4) {
        name.push_back(hex[(bits >> shift) & 0xF]);
    }
    return name + L".tmp";
}

bool WriteAll(HANDLE file, const char* data, std::size_t size) noexcept
{
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

HANDLE CreateTemporary(const std::wstring& folderPrefix, std::wstring_view stem, std::wstring& path) noexcept
{
    try {
        for (int attempt = 0; attempt < 100; ++attempt) {
            path = folderPrefix + TemporaryName(stem);
            const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                              FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                return file;
            }
            const DWORD error = ::GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
                break;
            }
        }
    } catch (...) {
    }
    path.clear();
    return INVALID_HANDLE_VALUE;
}

}  // namespace sonikor::platform::win32
