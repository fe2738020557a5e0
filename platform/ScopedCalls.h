#pragma once

namespace sonikor::platform {

// Replaces a table of system calls (posix/Syscalls.h or win32/Syscalls.h) for its lifetime and
// puts the one before back at the end (tests only): Live gives the table in use.
template <typename Table, Table& (*Live)() noexcept>
class ScopedCalls {
public:
    explicit ScopedCalls(const Table& replacement) noexcept : saved(Live()) { Live() = replacement; }
    ~ScopedCalls() { Live() = saved; }
    ScopedCalls(const ScopedCalls&) = delete;
    ScopedCalls& operator=(const ScopedCalls&) = delete;

private:
    Table saved;
};

}  // namespace sonikor::platform
