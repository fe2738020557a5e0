/*
 * Moves the files of a list to their suggested names and drops the rows whose move succeeded.
 * RenameFiles checks the list, the target folder and the first suggestion before it touches
 * progress or files; then each row goes through NewPath, a check of the name against the target's
 * file system, the mover and the report. Moved rows are only marked in the loop and leave the list
 * when the guard object made before it goes out of scope.
 */
#include "workflow/Renaming.h"

#include <vector>

#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "platform/Move.h"
#include "platform/Path.h"
#include "workflow/TargetNames.h"

namespace sonikor {
namespace {

constexpr const char* Extension = ".mp3";

// An empty text stands for success. Failed leaves the switch and gets the system's own error text
// and number.
std::string ReasonFor(const platform::MoveResult& result)
{
    using platform::MoveOutcome;
    switch (result.Outcome) {
    case MoveOutcome::Moved:
        return {};
    case MoveOutcome::TargetExists:
        return ReasonTargetExists;
    case MoveOutcome::SourceMissing:
        return ReasonSourceMissing;
    case MoveOutcome::TargetFolderMissing:
        return ReasonFolderMissing;
    case MoveOutcome::NameTooLong:
        return ReasonNameTooLong;
    case MoveOutcome::PermissionDenied:
        return ReasonPermissionDenied;
    case MoveOutcome::NoSpace:
        return ReasonNoSpace;
    case MoveOutcome::InvalidName:
        return ReasonInvalidName;
    case MoveOutcome::NotAFile:
        return ReasonNotAFile;
    case MoveOutcome::SourceChanged:
        return ReasonSourceChanged;
    case MoveOutcome::BothKept:
        return ReasonBothKept;
    case MoveOutcome::Interrupted:
        return ReasonInterrupted;
    case MoveOutcome::UnderTemporaryName:
        return ReasonUnderTemporaryName + result.Where;
    case MoveOutcome::Failed:
        break;
    }
    return std::string(ReasonMoveFailed) + ": " + platform::SystemErrorText(result.Error) + " (error " +
           std::to_string(result.Error) + ")";
}

// Removes the moved rows however the run ends, so that no row outlives its moved file.
class TRemoveMoved {
public:
    // The marks are sized once from the list, so its row count must not change while this object
    // lives.
    explicit TRemoveMoved(TFileList& owner) : list(owner), moved(owner.Count(), false) {}
    ~TRemoveMoved() { list.RemoveRows(moved); }
    TRemoveMoved(const TRemoveMoved&) = delete;
    TRemoveMoved& operator=(const TRemoveMoved&) = delete;
    void Mark(std::size_t row) { moved[row] = true; }

private:
    TFileList& list;
    std::vector<bool> moved;
};

}  // namespace

// With TenSam the folder comes from the row's own path: "in/a.mp3" with the suggestion "b" gives
// "in/b.mp3".
std::string NewPath(const TFileRow& row, const TRenameOptions& options)
{
    const std::string folder =
        options.TenSam ? std::string(platform::FolderPart(row.Path)) : platform::WithSeparator(options.Katalog);
    return folder + row.SuggestedName + Extension;
}

bool TSystemMover::Move(const std::string& from, const std::string& to, std::string& reason)
{
    const platform::MoveResult result = platform::MoveFileNoReplace(from, to);
    reason = ReasonFor(result);
    return result.Moved();
}

TRenameResult RenameFiles(TFileList& list, const TRenameOptions& options, IProgress& progress, IMessages& messages,
                          const std::function<void(const TRenameOutcome&)>& report)
{
    TSystemMover mover;
    return RenameFiles(list, options, progress, messages, mover, report);
}

TRenameResult RenameFiles(TFileList& list, const TRenameOptions& options, IProgress& progress, IMessages& messages,
                          IFileMover& mover, const std::function<void(const TRenameOutcome&)>& report)
{
    if (list.Empty()) {
        return TRenameResult::EmptyList;
    }
    const std::string target = platform::WithSeparator(options.Katalog);
    const bool inPlace = options.TenSam;
    if (!inPlace && (target.empty() || !platform::IsExistingFolder(target))) {
        messages.Information(MessageTargetMissing);
        return TRenameResult::TargetMissing;
    }
    // The first row alone decides whether the run starts; other rows without a suggestion are
    // reported one by one in the loop.
    if (list.Row(0).SuggestedName.empty()) {
        messages.Information(MessageSuggestFirst);
        return TRenameResult::NoSuggestion;
    }
    const std::size_t count = list.Count();
    progress.SetPosition(0);
    progress.SetMin(0);
    progress.SetMax(ProgressMax(count));
    // Made after the early returns, so a run refused there removes nothing. From here on a stop, a
    // normal end or an exception unwinding through this function removes the marked rows.
    TRemoveMoved removal(list);
    TTargetNames names;
    for (std::size_t i = count; i-- > 0;) {
        // A requested stop ends the run between rows; the rows not reached stay as they are.
        if (platform::StopRequested()) {
            return TRenameResult::Interrupted;
        }
        const TFileRow& row = list.Row(i);
        TRenameOutcome outcome;
        outcome.Row = i;
        outcome.From = row.Path;
        if (row.SuggestedName.empty()) {
            outcome.Reason = ReasonNoSuggestion;
        } else {
            outcome.To = NewPath(row, options);
            // A name the target file system refuses is not tried (nor foretold as a move).
            if (outcome.From != outcome.To) {
                outcome.Reason = names.Refusal(outcome.To);
            }
            // The reason is tested first, so a refused name never reaches the mover; a mover that
            // fails can fill in the reason itself.
            outcome.Moved = outcome.Reason.empty() && mover.Move(outcome.From, outcome.To, outcome.Reason);
            if (outcome.Moved) {
                outcome.Reason.clear();
                removal.Mark(i);
            }
        }
        // The row is still in the list at this point, even when its file has moved, so outcome.Row
        // still leads to it.
        if (report) {
            report(outcome);
        }
        progress.SetPosition(progress.Position() + 1);
    }
    return TRenameResult::Done;
}

}  // namespace sonikor
