#pragma once

// A request to end the current run at its next safe point. A signal handler (or a console's
// Ctrl-C handler on another thread) makes it; the long loops read it: the copy of a move between
// two chunks, the rename run before each row. Nothing else happens at the request itself.
namespace sonikor::platform {

// Async-signal-safe: it only sets a lock-free atomic flag.
void RequestStop() noexcept;
bool StopRequested() noexcept;
// Forgets a request, for a new run in the same process (and for tests).
void ClearStopRequest() noexcept;

}  // namespace sonikor::platform
