/*
 * Checks when a progress line is drawn, held back and erased, down to the exact bytes. The
 * progress object writes into a string stream and reads the time from a variable, so no test waits
 * in real time: a step first moves the clock, then the position, and it is the position change
 * that may draw.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/TerminalProgress.h"

namespace sonikor::cli {
namespace {

using namespace std::chrono_literals;
using Clock = TTerminalProgress::Clock;

// A run of 20 rows on a clock that the test moves.
struct ProgressRun {
    Clock::time_point now{};
    std::ostringstream err;

    TTerminalProgress Make(bool shown)
    {
        // The lambda holds a pointer to this run, so the run must outlive the progress object and
        // stay at its address.
        return TTerminalProgress(err, shown, "renamed", now, [this] { return now; });
    }
    // Advances the clock, then one row.
    static void Step(TTerminalProgress& progress, ProgressRun& run, Clock::duration pause)
    {
        run.now += pause;
        progress.SetPosition(progress.Position() + 1);
    }
};

TEST(TerminalProgress, DrawnOnlyAfterHalfASecondAtMostTenTimesASecondAndRemovedAtTheEnd)
{
    ProgressRun run;
    {
        TTerminalProgress progress = run.Make(true);
        progress.SetMin(0);
        progress.SetMax(19);
        progress.SetPosition(0);
        for (int i = 0; i < 4; ++i) {
            ProgressRun::Step(progress, run, 100ms);  // 0.4 s: nothing yet
        }
        EXPECT_EQ(run.err.str(), "");
        // 5 rows in 0.6 s make 8.3 a second, shown as 8; further down, 7 rows in 0.7 s are shown
        // as 10.
        ProgressRun::Step(progress, run, 200ms);  // 0.6 s, 5 rows
        EXPECT_EQ(run.err.str(), "\rrenamed 5/20, 8 files/s\033[K");
        ProgressRun::Step(progress, run, 50ms);  // too soon to draw again
        EXPECT_EQ(run.err.str(), "\rrenamed 5/20, 8 files/s\033[K");
        ProgressRun::Step(progress, run, 50ms);
        EXPECT_EQ(run.err.str(), "\rrenamed 5/20, 8 files/s\033[K\rrenamed 7/20, 10 files/s\033[K");
        run.err.str("");
        progress.Clear();  // before a row of standard output
        EXPECT_EQ(run.err.str(), "\r\033[K");
        // The line is already gone, so a second Clear adds nothing to the stream.
        progress.Clear();
        EXPECT_EQ(run.err.str(), "\r\033[K");
        ProgressRun::Step(progress, run, 100ms);
        run.err.str("");
    }
    EXPECT_EQ(run.err.str(), "\r\033[K") << "the line is removed at the end";
}

TEST(TerminalProgress, NeverDrawnWhenNotShownOrForAShortRun)
{
    for (const bool shown : {false, true}) {
        ProgressRun run;
        {
            TTerminalProgress progress = run.Make(shown);
            progress.SetMax(99);
            for (int i = 0; i < 100; ++i) {
                // 100 steps of 4 ms end before the half second that must pass before the first
                // drawing.
                ProgressRun::Step(progress, run, shown ? 4ms : 100ms);  // shown: 0.4 s in all
            }
            EXPECT_EQ(progress.Position(), 100);
        }
        EXPECT_EQ(run.err.str(), "") << shown;
    }
}

}  // namespace
}  // namespace sonikor::cli
