#include "platform/Signals.h"

#include <windows.h>

#include <atomic>

#include "platform/Interrupt.h"
#include "platform/win32/Syscalls.h"

namespace sonikor::platform {
namespace {

std::atomic<int> firstSignal{0};

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event)
{
    int none = 0;
    const int signal = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? 2 : 1;
    firstSignal.compare_exchange_strong(none, signal);
    RequestStop();
    return TRUE;
}

}  // namespace

void StopOnSignals() noexcept { Sys().SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

int StopSignal() noexcept { return firstSignal.load(); }

// Windows has no such signal: a write to a closed pipe only fails.
void IgnoreBrokenPipe() noexcept {}

void EndAsBrokenPipe() noexcept {}

}  // namespace sonikor::platform
