#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "workflow/Feedback.h"

namespace sonikor::cli {

// The progress bar of a run as one line on a terminal: "renamed 1234/20000, 560 files/s". It is
// drawn only once the run has lasted more than half a second, redrawn at most ten times a second,
// and removed before other output and at the end, so that nothing of it stays on the screen.
class TTerminalProgress : public IProgress {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration Delay = std::chrono::milliseconds(500);
    static constexpr Clock::duration Interval = std::chrono::milliseconds(100);

    // Draws on err only when shown (standard error is a terminal, and not --json). started is the
    // beginning of the run, which may be before this step of it.
    TTerminalProgress(std::ostream& err, bool shown, std::string label, Clock::time_point started,
                      std::function<Clock::time_point()> now = Clock::now);
    ~TTerminalProgress() override { Clear(); }
    TTerminalProgress(const TTerminalProgress&) = delete;
    TTerminalProgress& operator=(const TTerminalProgress&) = delete;

    void SetMin(int value) override { minimum = value; }
    void SetMax(int value) override;
    void SetPosition(int value) override;
    int Position() const override { return position; }

    // Removes the line, if one is drawn.
    void Clear();

private:
    void Draw(Clock::time_point at);

    std::ostream& out;
    bool enabled;
    std::string name;
    Clock::time_point runStart;
    Clock::time_point stepStart;
    std::function<Clock::time_point()> clock;
    Clock::time_point lastDrawn{};
    bool drawn = false;
    int minimum = 0;
    int maximum = 0;
    int position = 0;
};

}  // namespace sonikor::cli
