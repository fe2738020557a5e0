/*
 * Turns stop signals into a stop request, remembering which came first, and switches SIGPIPE
 * between ignored and deadly.
 */
#include "platform/Signals.h"

#include <atomic>
#include <signal.h>

#include "platform/Interrupt.h"
#include "platform/posix/Syscalls.h"

namespace sonikor::platform {
namespace {

std::atomic<int> firstSignal{0};
// A lock taken inside a handler could deadlock with the thread it interrupted.
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int signal)
{
    int none = 0;
    // Only 0 is replaced: SIGINT followed by SIGTERM leaves SIGINT.
    firstSignal.compare_exchange_strong(none, signal);
    RequestStop();
}

}  // namespace

void StopOnSignals() noexcept
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Each of them waits while the handler runs; a repeated signal only repeats the request.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&action.sa_mask, signal);
    }
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        Sys().Sigaction(signal, &action, nullptr);
    }
}

// Gives 0 until a stop signal has arrived.
int StopSignal() noexcept { return firstSignal.load(); }

// Writing to a pipe without a reader then fails with EPIPE instead of ending the process.
void IgnoreBrokenPipe() noexcept
{
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    Sys().Sigaction(SIGPIPE, &action, nullptr);
}

void EndAsBrokenPipe() noexcept
{
    struct sigaction action {};
    // Must be back before the raise: an ignored SIGPIPE would do nothing.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    Sys().Sigaction(SIGPIPE, &action, nullptr);
    Sys().Raise(SIGPIPE);
}

}  // namespace sonikor::platform
