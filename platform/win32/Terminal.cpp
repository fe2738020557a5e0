#include "platform/Terminal.h"

#include <windows.h>

#include <initializer_list>

#include "platform/win32/Syscalls.h"

namespace sonikor::platform {
namespace {

DWORD HandleName(StandardStream stream)
{
    switch (stream) {
    case StandardStream::Input:
        return STD_INPUT_HANDLE;
    case StandardStream::Output:
        return STD_OUTPUT_HANDLE;
    case StandardStream::Error:
        break;
    }
    return STD_ERROR_HANDLE;
}

}  // namespace

bool IsTerminal(StandardStream stream) noexcept
{
    DWORD mode = 0;
    return Sys().GetConsoleMode(Sys().GetStdHandle(HandleName(stream)), &mode) != 0;
}

bool IsReaderGone(StandardStream) noexcept { return false; }

// A handle the system hands out never takes the place of a standard one here, so there is
// nothing to reserve; the closed ones are only reported.
unsigned ReserveStandardStreams() noexcept
{
    unsigned closed = 0;
    for (const StandardStream stream : {StandardStream::Input, StandardStream::Output, StandardStream::Error}) {
        const HANDLE handle = Sys().GetStdHandle(HandleName(stream));
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
            closed |= 1u << static_cast<unsigned>(stream);
        }
    }
    return closed;
}

}  // namespace sonikor::platform
