#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "settings/RenameOptions.h"
#include "workflow/Feedback.h"
#include "workflow/FileMover.h"
#include "workflow/FileList.h"

namespace sonikor {

// What happened to one row of a rename run.
struct TRenameOutcome {
    std::size_t Row = 0;  // position in the list when it was processed
    std::string From;
    std::string To;       // empty for a row that had no suggestion
    std::optional<TStayReason> Reason;  // why it keeps its name (or would); nothing when it moved

    bool Moved() const noexcept { return !Reason; }
};

// The real move, never replacing a file; the reason comes from what the move itself met.
class TSystemMover : public IFileMover {
public:
    std::optional<TStayReason> Move(const std::string& from, const std::string& to) override;
    void TellStepsTo(platform::IMoveSteps* observer) override { steps = observer; }

private:
    platform::IMoveSteps* steps = nullptr;
};

// Where a row's file goes: its own folder (TenSam) or the target folder Katalog, then its
// suggestion and ".mp3" (the extension of its format, RowExtension).
std::string NewPath(const TFileRow& row, const TRenameOptions& options);

enum class TRenameResult { EmptyList, TargetMissing, NoSuggestion, Done, Interrupted };

// "Zmień nazwy": rows from the last to the first; a row leaves the list only when its move
// succeeded (the moved rows leave together at the end of the run, in one pass). A row further down
// without a suggestion is skipped and stays. Each row that stays keeps the reason as its
// StayReason. report gets every row's outcome in processing order, each as soon as the row is
// done. A stop requested (platform/Interrupt.h) ends the run before the next row (Interrupted);
// the rows not reached are not reported and stay as they were. A row whose file is one of the
// program's own leftovers (platform/MoveLeftovers.h) is never moved.
TRenameResult RenameFiles(TFileList& list, const TRenameOptions& options, IProgress& progress, IMessages& messages,
                          const std::function<void(const TRenameOutcome&)>& report = {});
// The same with another mover (a dry run).
TRenameResult RenameFiles(TFileList& list, const TRenameOptions& options, IProgress& progress, IMessages& messages,
                          IFileMover& mover, const std::function<void(const TRenameOutcome&)>& report = {});

}  // namespace sonikor
