#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/LineOutput.h"
#include "cli/TerminalProgress.h"

namespace sonikor::cli {

// What rename and undo share once they move files: each row printed as soon as it is done (and
// the run stopped before its next move when that fails), the stop signals, and the progress line.
class TMovingRun {
public:
    TMovingRun(std::ostream& out, std::ostream& err, bool json, const char* label,
               TTerminalProgress::Clock::time_point started);

    // Installs the signal handlers. False, with the message written, when the output is unusable
    // already (closed): nothing may move then, as the rows would be lost.
    bool Begin();
    // Prints one row. A failure asks the run to stop before its next move.
    void Row(std::string_view line);
    IProgress& Progress() { return progress; }

    // How the run ends when not by its own result: 1 when the output failed, 128 + the signal
    // when a stop signal came; the message is written. Nothing otherwise.
    std::optional<int> Ending(std::string_view notReached);

private:
    std::ostream& err;
    TLineOutput lines;
    TTerminalProgress progress;
    bool clearBeforeRows;
    bool outputFailed = false;
};

// Whether the progress line is drawn: standard error is a terminal and the output isn't JSON.
bool ShowsProgress(bool json);

}  // namespace sonikor::cli
