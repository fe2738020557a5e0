/*
 * Gives the program UTF-8 arguments and a stream buffer that writes UTF-8 to a standard handle.
 * Characters gather in a fixed buffer; overflow empties it when it is full, sync and the
 * destructor on demand, all through Flush. Flush converts to UTF-16 for a console, writes plain
 * bytes to anything else, and keeps a cut character for the next round unless told to write the
 * whole buffer.
 */
#include "platform/win32/Console.h"

#include <windows.h>

#include <cstring>

#include "platform/win32/Syscalls.h"
#include "platform/win32/WideText.h"

namespace sonikor::platform::win32 {
namespace {

// How many of the bytes form whole UTF-8 characters: a character cut by the end of the buffer
// waits for the rest, so the console never shows it as two bad ones.
std::size_t WholeCharacters(const char* data, std::size_t size)
{
    std::size_t start = size;
    for (std::size_t back = 0; back < 4 && start > 0; ++back) {
        const auto byte = static_cast<unsigned char>(data[start - 1]);
        if ((byte & 0xC0) != 0x80) {
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            // "abc" followed by E2 82 has size 5: the lead byte E2 at index 3 needs 3 bytes, 3 + 3
            // is more than 5, so 3 is returned and two bytes wait.
            return start - 1 + length <= size ? size : start - 1;
        }
        --start;
    }
    // Empty input, or four continuation bytes in a row: waiting would not complete a character, so
    // everything goes out.
    return size;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(Narrow(argv[i]));
    }
    return args;
}

StdHandleBuffer::StdHandleBuffer(StdStream which) noexcept
    : handle(Sys().GetStdHandle(which == StdStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE)), console(false)
{
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console, which tells it from a pipe or a file.
    console = handle != INVALID_HANDLE_VALUE && handle != nullptr && Sys().GetConsoleMode(handle, &mode);
    setp(buffer, buffer + sizeof buffer);
}

StdHandleBuffer::~StdHandleBuffer() { Flush(true); }

StdHandleBuffer::int_type StdHandleBuffer::overflow(int_type c)
{
    if (!Flush(false)) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        // There is room for c: Flush(false) leaves at most the three bytes of a cut character.
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int StdHandleBuffer::sync() { return Flush(true) ? 0 : -1; }

bool StdHandleBuffer::Flush(bool whole)
{
    const auto pending = static_cast<std::size_t>(pptr() - pbase());
    const std::size_t ready = console && !whole ? WholeCharacters(pbase(), pending) : pending;
    bool ok = true;
    // Without a usable handle the output is dropped and counts as written, so the stream doesn't
    // go bad.
    if (ready > 0 && handle != INVALID_HANDLE_VALUE && handle != nullptr) {
        if (console) {
            const std::wstring wide = Widen(std::string_view(pbase(), ready));
            DWORD written = 0;
            ok = Sys().WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
        } else {
            for (std::size_t done = 0; ok && done < ready;) {
                const auto size = static_cast<DWORD>(ready - done);
                DWORD written = 0;
                // A write may take only part of the bytes. One that takes none counts as a
                // failure, or the loop would never end.
                ok = Sys().WriteFile(handle, pbase() + done, size, &written, nullptr) != 0 && written > 0;
                done += written;
            }
        }
    }
    // What is left over (a character cut short) moves to the front.
    std::memmove(buffer, pbase() + ready, pending - ready);
    // setp puts the write position back at the start, so pbump has to move it past the bytes kept.
    setp(buffer, buffer + sizeof buffer);
    pbump(static_cast<int>(pending - ready));
    return ok;
}

}  // namespace sonikor::platform::win32
