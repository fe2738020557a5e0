#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/LineOutput.h"
#include "cli/SummaryLine.h"
#include "cli/TerminalProgress.h"
#include "workflow/RunSummary.h"

namespace sonikor::cli {

// How rename and undo show a run that moves files.
struct TMovingRunStyle {
    TSummaryOf Of = TSummaryOf::Rename;
    bool DryRun = false;
    bool Json = false;
    bool JsonSummary = false;  // --summary: the counts as the last JSON object too
    bool Quiet = false;        // --quiet: no summary line on standard error
};

// What rename and undo share once they move files: each row printed as soon as it is done (and
// the run stopped before its next move when that fails), the stop signals, the progress line, and
// the summary the run ends with.
class TMovingRun {
public:
    // A dry run, which moves nothing, gathers its rows into blocks (unless the output is a
    // terminal) instead of handing each on as soon as it is done.
    TMovingRun(std::ostream& out, std::ostream& err, const TMovingRunStyle& style,
               TTerminalProgress::Clock::time_point started);

    // Installs the signal handlers. False, with the message written, when the output is unusable
    // already (closed): nothing may move then, as the rows would be lost.
    bool Begin();
    // Prints one row. A failure asks the run to stop before its next move.
    void Row(std::string_view line);
    IProgress& Progress() { return progress; }
    // The rows' outcomes, counted by the caller for the summary.
    TRunSummary& Counts() { return counts; }

    // How the run ends when not by its own result: 1 when the output failed, 128 + the signal
    // when a stop signal came; the message is written. A dry run whose reader went away (a pipe
    // into `head`) ends quietly with StatusReaderGone: nothing was at stake. Nothing otherwise.
    // Unless the run was refused before its first row, the summary follows (not after a quiet end):
    // as the last JSON object with --summary, and as a line on standard error unless --quiet.
    std::optional<int> Ending(std::string_view notReached, bool refused = false);

private:
    std::ostream& err;
    TMovingRunStyle style;
    TLineOutput lines;
    TTerminalProgress progress;
    TRunSummary counts;
    bool clearBeforeRows;
    bool outputFailed = false;
};

// Whether the progress line is drawn: standard error is a terminal and the output isn't JSON.
bool ShowsProgress(bool json);

}  // namespace sonikor::cli
