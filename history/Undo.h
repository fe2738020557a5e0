#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "history/RunHistory.h"
#include "workflow/Feedback.h"
#include "workflow/FileMover.h"

namespace sonikor {

// What happened to one move of an undo.
struct TUndoOutcome {
    std::size_t Move = 0;  // its place in the journal, from 0
    std::string From;      // where the run put the file
    std::string To;        // where it was before
    std::optional<TStayReason> Reason;  // why it stays; nothing when it went back

    bool Restored() const noexcept { return !Reason; }
};

enum class TUndoResult { Done, Interrupted };

// Moves the files of run back to their old names, the newest move first, each only when the file
// at its new name is still the one the run put there (device, inode, size and modification time);
// mover never replaces a file. The moves an earlier undo brought back are passed over. The journal
// records the undo and each move that went back, and so does run; when the journal can't be
// written, journalProblem says why and the files are moved all the same. A dry run (with a mover
// that only foretells) changes neither. A stop requested (platform/Interrupt.h) ends the undo
// before the next move. report gets every outcome in order. program is the front end that
// undoes, as the journal names it.
TUndoResult UndoRun(TRunRecord& run, const std::string& program, IFileMover& mover, bool dryRun, IProgress& progress,
                    const std::function<void(const TUndoOutcome&)>& report, std::string& journalProblem);

}  // namespace sonikor
