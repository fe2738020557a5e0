#include "workflow/Renaming.h"

#include <climits>
#include <vector>

#include "platform/FileSystem.h"
#include "workflow/DryRun.h"

namespace sonikor {
namespace {

constexpr char Separator = platform::PathSeparator;
constexpr const char* Extension = ".mp3";

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind(Separator);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int ProgressMax(std::size_t count)
{
    return count - 1 > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(count - 1);
}

// Removes the moved rows however the run ends, so that no row outlives its moved file.
class TRemoveMoved {
public:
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

bool TSystemMover::Move(const std::string& from, const std::string& to, std::string& reason)
{
    reason.clear();
    // A zero byte would end the name early at the system call and move the file somewhere else.
    if (from.find('\0') != std::string::npos || to.find('\0') != std::string::npos) {
        reason = ReasonInvalidName;
        return false;
    }
    if (platform::MoveFileNoReplace(from, to)) {
        return true;
    }
    reason = TDryRunMover().Check(from, to);
    if (reason.empty()) {
        reason = ReasonMoveFailed;
    }
    return false;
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
    std::string target = options.Katalog;
    if (!target.empty() && target.back() != Separator) {
        target += Separator;
    }
    const bool inPlace = options.TenSam;
    if (!inPlace && (target.empty() || !platform::IsExistingFolder(target))) {
        messages.Information(MessageTargetMissing);
        return TRenameResult::TargetMissing;
    }
    if (list.Row(0).SuggestedName.empty()) {
        messages.Information(MessageSuggestFirst);
        return TRenameResult::NoSuggestion;
    }
    const std::size_t count = list.Count();
    progress.SetPosition(0);
    progress.SetMin(0);
    progress.SetMax(ProgressMax(count));
    TRemoveMoved removal(list);
    for (std::size_t i = count; i-- > 0;) {
        const TFileRow& row = list.Row(i);
        TRenameOutcome outcome;
        outcome.Row = i;
        outcome.From = row.Path;
        if (row.SuggestedName.empty()) {
            outcome.Reason = ReasonNoSuggestion;
        } else {
            outcome.To = (inPlace ? FolderOf(row.Path) : target) + row.SuggestedName + Extension;
            outcome.Moved = mover.Move(outcome.From, outcome.To, outcome.Reason);
            if (outcome.Moved) {
                outcome.Reason.clear();
                removal.Mark(i);
            }
        }
        if (report) {
            report(outcome);
        }
        progress.SetPosition(progress.Position() + 1);
    }
    return TRenameResult::Done;
}

}  // namespace sonikor
