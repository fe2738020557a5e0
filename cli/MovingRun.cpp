#include "cli/MovingRun.h"

#include "cli/Messages.h"
#include "cli/Options.h"
#include "platform/Interrupt.h"
#include "platform/Signals.h"
#include "platform/Terminal.h"

namespace sonikor::cli {
namespace {

const char* ProgressLabel(const TMovingRunStyle& style)
{
    if (style.DryRun) {
        return "checked";
    }
    return style.Of == TSummaryOf::Undo ? "undone" : "renamed";
}

}  // namespace

bool ShowsProgress(bool json) { return !json && platform::IsTerminal(platform::StandardStream::Error); }

TMovingRun::TMovingRun(std::ostream& out, std::ostream& errors, const TMovingRunStyle& runStyle,
                       TTerminalProgress::Clock::time_point started)
    : err(errors),
      style(runStyle),
      // Gathered rows on a terminal would meet the progress line drawn meanwhile.
      lines(out, !runStyle.DryRun || platform::IsTerminal(platform::StandardStream::Output)),
      progress(errors, ShowsProgress(runStyle.Json), ProgressLabel(runStyle), started),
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

std::optional<int> TMovingRun::Ending(std::string_view notReached, bool refused)
{
    progress.Clear();
    if (!outputFailed && !lines.Finish()) {
        outputFailed = true;  // the last block of a dry run's gathered rows
    }
    if (!refused && style.JsonSummary && !outputFailed && !(lines.Line(SummaryJson(counts, style.Of)) && lines.Finish())) {
        outputFailed = true;
    }
    std::optional<int> status;
    if (outputFailed) {
        if (style.DryRun && platform::IsReaderGone(platform::StandardStream::Output)) {
            return StatusReaderGone;
        }
        err << Message(Tr("standard output can't be written: the run stopped before the next move")) << "\n";
        status = StatusRowsStayed;
    } else if (const int signal = platform::StopSignal(); signal != 0) {
        err << Message(Fill(Tr("interrupted: {1}"), notReached)) << "\n";
        status = 128 + signal;
    }
    if (!refused && !style.Quiet) {
        err << Message(SummaryText(counts, style.Of, style.DryRun)) << "\n";
    }
    return status;
}

}  // namespace sonikor::cli
