#include "cli/MovingRun.h"

#include "cli/Messages.h"
#include "platform/Interrupt.h"
#include "platform/Signals.h"
#include "platform/Terminal.h"

namespace sonikor::cli {

bool ShowsProgress(bool json) { return !json && platform::IsTerminal(platform::StandardStream::Error); }

TMovingRun::TMovingRun(std::ostream& out, std::ostream& errors, bool json, const char* label,
                       TTerminalProgress::Clock::time_point started)
    : err(errors),
      lines(out, true),
      progress(errors, ShowsProgress(json), label, started),
      clearBeforeRows(platform::IsTerminal(platform::StandardStream::Output))
{
}

bool TMovingRun::Begin()
{
    if (lines.Failed()) {
        ReportOutputFailure(err);
        outputFailed = true;
        return false;
    }
    // From here on a signal or a reader gone from the pipe ends the run between two moves, never
    // inside one.
    platform::IgnoreBrokenPipe();
    platform::StopOnSignals();
    return true;
}

void TMovingRun::Row(std::string_view line)
{
    if (clearBeforeRows) {
        progress.Clear();
    }
    if (!lines.Line(line) && !outputFailed) {
        outputFailed = true;
        platform::RequestStop();  // no further move without its line
    }
}

std::optional<int> TMovingRun::Ending(std::string_view notReached)
{
    progress.Clear();
    if (outputFailed) {
        err << Message("standard output can't be written: the run stopped before the next move") << "\n";
        return 1;
    }
    if (const int signal = platform::StopSignal(); signal != 0) {
        err << Message("interrupted: " + std::string(notReached)) << "\n";
        return 128 + signal;
    }
    return std::nullopt;
}

}  // namespace sonikor::cli
