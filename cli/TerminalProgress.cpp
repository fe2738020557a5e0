/*
 * Keeps one counter line on a terminal up to date by writing over it. SetMax starts a step and its
 * rate, SetPosition draws when a drawing is due, and Clear wipes the line before other output.
 */
#include "cli/TerminalProgress.h"

#include <cstdio>

namespace sonikor::cli {

TTerminalProgress::TTerminalProgress(std::ostream& err, bool shown, std::string label, Clock::time_point started,
                                     std::function<Clock::time_point()> now)
    : out(err), enabled(shown), name(std::move(label)), runStart(started), clock(std::move(now))
{
    stepStart = enabled ? clock() : Clock::time_point{};
}

void TTerminalProgress::SetMax(int value)
{
    maximum = value;
    if (enabled) {
        stepStart = clock();  // the step's rate counts from its own start
    }
}

void TTerminalProgress::SetPosition(int value)
{
    position = value;
    if (!enabled) {
        return;
    }
    const Clock::time_point now = clock();
    // Short runs show nothing, and later drawings keep their distance. A zero lastDrawn means that
    // none was made yet.
    if (now - runStart > Delay && (lastDrawn == Clock::time_point{} || now - lastDrawn >= Interval)) {
        Draw(now);
    }
}

void TTerminalProgress::Draw(Clock::time_point at)
{
    // The bar runs from its minimum to its maximum, one step a row: maximum + 1 rows in all.
    const long long total = static_cast<long long>(maximum) - minimum + 1;
    const long long done = static_cast<long long>(position) - minimum;
    const double seconds = std::chrono::duration<double>(at - stepStart).count();
    // 50 files in 2.5 s give 20; with no time passed, 0 avoids the division.
    const long long rate = seconds > 0 ? static_cast<long long>(static_cast<double>(done) / seconds) : 0;
    char text[160];
    // The erase at the end removes what a longer line left behind.
    std::snprintf(text, sizeof text, "\r%s %lld/%lld, %lld files/s\033[K", name.c_str(), done, total, rate);
    out << text << std::flush;
    drawn = true;
    lastDrawn = at;
}

void TTerminalProgress::Clear()
{
    // Without a drawn line, no control codes are written.
    if (drawn) {
        out << "\r\033[K" << std::flush;
        drawn = false;
    }
}

}  // namespace sonikor::cli
