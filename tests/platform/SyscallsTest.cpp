#include "platform/posix/Syscalls.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/FailingCall.h"

namespace sonikor::platform {
namespace {

using test::FailingCall;

// The calls of a run's workers: the failing one is the N-th of all the threads together, counted
// once, and with sticky every later one fails too.
TEST(Syscalls, AFailingCallCountsTheCallsOfEveryThreadOnce)
{
    constexpr int Threads = 8;
    constexpr int CallsEach = 2000;
    constexpr int Total = Threads * CallsEach;
    struct Case {
        int FailAt;
        bool Sticky;
        int Failures;
    };
    for (const Case c : {Case{0, false, 0}, Case{1, false, 1}, Case{Total / 2 + 7, false, 1}, Case{Total, false, 1},
                         Case{Total / 2 + 7, true, Total - (Total / 2 + 7) + 1}}) {
        SCOPED_TRACE("fail at " + std::to_string(c.FailAt) + (c.Sticky ? ", sticky" : ""));
        FailingCall<&Syscalls::Getpid> pid(c.FailAt, ESRCH, c.Sticky);
        std::vector<int> failures(Threads, 0);
        {
            std::vector<std::jthread> workers;
            for (int t = 0; t < Threads; ++t) {
                workers.emplace_back([&failures, t] {
                    for (int i = 0; i < CallsEach; ++i) {
                        if (Sys().Getpid() == -1) {
                            EXPECT_EQ(errno, ESRCH);
                            ++failures[t];
                        }
                    }
                });
            }
        }
        int failed = 0;
        for (const int f : failures) {
            failed += f;
        }
        EXPECT_EQ(failed, c.Failures);
        EXPECT_EQ(pid.Calls(), Total);
    }
    EXPECT_EQ(Sys().Getpid(), ::getpid());
}

}  // namespace
}  // namespace sonikor::platform
