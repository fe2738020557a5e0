#pragma once

#include <atomic>
#include <type_traits>

#ifdef _WIN32
#include "platform/win32/Syscalls.h"
#else
#include <cerrno>

#include "platform/posix/Syscalls.h"
#endif

namespace sonikor::test {

// Makes one entry of the system-call table fail on purpose while it lives: the call numbered
// failAt (counting from 1; 0 fails none and only counts) fails with error (errno, or on Windows
// the last error), and with sticky every later one too. The other calls go to the entry that was
// in use before, so fakes stack. One FailingCall per entry at a time.
//     test::FailingCall<&platform::Syscalls::Pread> brokenRead(3, EIO);
//     test::FailingCall<&platform::Syscalls::ReadFile> brokenRead(2, ERROR_IO_DEVICE);  // Windows
// Made and ended while no other thread calls into the table; while it lives, the calls may come
// from any number of threads, each counted exactly once, so the N-th call fails however they
// interleave.
template <auto Member>
class FailingCall;

namespace failing {

template <auto A, auto B>
inline constexpr bool IsEntry = false;
template <auto A>
inline constexpr bool IsEntry<A, A> = true;

// What an entry returns when it fails.
template <auto Member, typename R>
R Failure() noexcept
{
#ifdef _WIN32
    using platform::Syscalls;
    if constexpr (IsEntry<Member, &Syscalls::CreateFileW> || IsEntry<Member, &Syscalls::FindFirstFileExW> ||
                  IsEntry<Member, &Syscalls::GetStdHandle>) {
        return INVALID_HANDLE_VALUE;
    } else if constexpr (IsEntry<Member, &Syscalls::GetFileAttributesW>) {
        return INVALID_FILE_ATTRIBUTES;
    } else if constexpr (IsEntry<Member, &Syscalls::WaitForSingleObject>) {
        return WAIT_FAILED;
    } else {
        return R{};  // FALSE, 0 or a null handle
    }
#else
    if constexpr (std::is_pointer_v<R>) {
        return nullptr;
    } else {
        return static_cast<R>(-1);
    }
#endif
}

inline void SetError(int error) noexcept
{
#ifdef _WIN32
    ::SetLastError(static_cast<DWORD>(error));
#else
    errno = error;
#endif
}

}  // namespace failing

template <typename R, typename... Args, R (*platform::Syscalls::*Member)(Args...)>
class FailingCall<Member> {
public:
    FailingCall(int failAt, int error, bool sticky = false) noexcept
    {
        previous = platform::Sys().*Member;
        failAtCall = failAt;
        failure = error;
        everyLater = sticky;
        calls.store(0);
        platform::Sys().*Member = &Call;
    }
    ~FailingCall() { platform::Sys().*Member = previous; }
    FailingCall(const FailingCall&) = delete;
    FailingCall& operator=(const FailingCall&) = delete;

    // The calls made so far, failed ones included.
    int Calls() const noexcept { return calls.load(); }

private:
    static R Call(Args... args)
    {
        const int call = calls.fetch_add(1) + 1;
        if (failAtCall > 0 && (call == failAtCall || (everyLater && call > failAtCall))) {
            failing::SetError(failure);
            return failing::Failure<Member, R>();
        }
        return previous(args...);
    }

    // Set before the entry is swapped in, and only read while it is.
    static inline R (*previous)(Args...) = nullptr;
    static inline int failAtCall = 0;
    static inline int failure = 0;
    static inline bool everyLater = false;
    static inline std::atomic<int> calls{0};
};

}  // namespace sonikor::test
