#pragma once

// How a command-line run hears that it should end.
namespace sonikor::platform {

// From now on SIGINT, SIGTERM and SIGHUP (on Windows: Ctrl-C, Ctrl-Break and the console being
// closed) each make a stop request (platform/Interrupt.h) instead of ending the program, so that
// the run ends at its next safe point. Interrupted system calls are restarted: the request is
// seen where the loops look for it, never as a failed read or write.
void StopOnSignals() noexcept;
// The number of the first of those signals that came (Windows: 2 for Ctrl-C and Ctrl-Break, 1
// for a closed console), 0 if none.
int StopSignal() noexcept;
// A write to a pipe whose reader has gone fails (EPIPE) instead of ending the program.
void IgnoreBrokenPipe() noexcept;
// Ends the program as a write to a pipe without a reader ends a filter by default: killed by
// SIGPIPE (a shell reports status 141), even where SIGPIPE was ignored. Returns only where the
// signal can't end it (Windows, or SIGPIPE blocked).
void EndAsBrokenPipe() noexcept;

}  // namespace sonikor::platform
