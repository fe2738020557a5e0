#include "platform/Process.h"

#include <windows.h>

#include "platform/win32/Handle.h"
#include "platform/win32/Syscalls.h"

namespace sonikor::platform {

// Windows says nothing that tells one start of the machine from another as a text that stays the
// same for a whole start: the boot is left empty, and a number used again counts as running.
ProcessMark ThisProcess() noexcept { return {{}, Sys().GetCurrentProcessId()}; }

bool HasEnded(const ProcessMark& mark) noexcept
{
    const ProcessMark self = ThisProcess();
    if (mark.Boot != self.Boot) {
        return true;
    }
    if (mark.Pid == 0 || mark.Pid == self.Pid) {
        return false;
    }
    if (mark.Pid > 0xFFFFFFFFu) {
        return true;
    }
    win32::Handle process(Sys().OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(mark.Pid)));
    if (!process.IsValid()) {
        return ::GetLastError() == ERROR_INVALID_PARAMETER;  // no process of that number
    }
    return Sys().WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0;
}

}  // namespace sonikor::platform
