#pragma once

#include <cerrno>
#include <type_traits>

#include "platform/posix/Syscalls.h"

namespace sonikor::test {

// Makes one entry of the system-call table fail on purpose while it lives: the call numbered
// failAt (counting from 1; 0 fails none and only counts) fails with error, and with sticky every
// later one too. The other calls go to the entry that was in use before, so fakes stack. One
// FailingCall per entry at a time.
//     test::FailingCall<&platform::Syscalls::Pread> brokenRead(3, EIO);
template <auto Member>
class FailingCall;

template <typename R, typename... Args, R (*platform::Syscalls::*Member)(Args...)>
class FailingCall<Member> {
public:
    FailingCall(int failAt, int error, bool sticky = false) noexcept
    {
        previous = platform::Sys().*Member;
        state = {failAt, error, sticky, 0};
        platform::Sys().*Member = &Call;
    }
    ~FailingCall() { platform::Sys().*Member = previous; }
    FailingCall(const FailingCall&) = delete;
    FailingCall& operator=(const FailingCall&) = delete;

    // The calls made so far, failed ones included.
    int Calls() const noexcept { return state.Calls; }

private:
    struct State {
        int FailAt = 0;
        int Error = 0;
        bool Sticky = false;
        int Calls = 0;
    };

    static R Call(Args... args)
    {
        ++state.Calls;
        if (state.FailAt > 0 && (state.Calls == state.FailAt || (state.Sticky && state.Calls > state.FailAt))) {
            errno = state.Error;
            if constexpr (std::is_pointer_v<R>) {
                return nullptr;
            } else {
                return static_cast<R>(-1);
            }
        }
        return previous(args...);
    }

    static inline R (*previous)(Args...) = nullptr;
    static inline State state;
};

}  // namespace sonikor::test
