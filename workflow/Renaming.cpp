#include "workflow/Renaming.h"

#include <vector>

#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "platform/Move.h"
#include "platform/MoveLeftovers.h"
#include "platform/Path.h"
#include "workflow/OrderedPool.h"
#include "workflow/TargetNames.h"

namespace sonikor {
namespace {

// What the move met, as the reason a row stays; nothing when it moved. Nothing is looked up on the
// disk afterwards to guess why.
std::optional<TStayReason> StayReasonOf(const platform::MoveResult& result)
{
    using platform::MoveOutcome;
    TStayKind kind = TStayKind::MoveFailed;
    switch (result.Outcome) {
    case MoveOutcome::Moved:
        return std::nullopt;
    case MoveOutcome::TargetExists:
        kind = TStayKind::TargetExists;
        break;
    case MoveOutcome::SourceMissing:
        kind = TStayKind::SourceMissing;
        break;
    case MoveOutcome::TargetFolderMissing:
        kind = TStayKind::FolderMissing;
        break;
    case MoveOutcome::NameTooLong:
        kind = TStayKind::NameTooLong;
        break;
    case MoveOutcome::PermissionDenied:
        kind = TStayKind::PermissionDenied;
        break;
    case MoveOutcome::NoSpace:
        kind = TStayKind::NoSpace;
        break;
    case MoveOutcome::InvalidName:
        kind = TStayKind::InvalidName;
        break;
    case MoveOutcome::NotAFile:
        kind = TStayKind::NotAFile;
        break;
    case MoveOutcome::SourceChanged:
        kind = TStayKind::SourceChanged;
        break;
    case MoveOutcome::BothKept:
        kind = TStayKind::BothKept;
        break;
    case MoveOutcome::Interrupted:
        kind = TStayKind::Interrupted;
        break;
    case MoveOutcome::UnderTemporaryName:
        kind = TStayKind::UnderTemporaryName;
        break;
    case MoveOutcome::NoTemporaryName:
        kind = TStayKind::NoTemporaryName;
        break;
    case MoveOutcome::Failed:
        break;
    }
    TStayReason reason = StayReason(kind, result.Error);
    reason.Path = result.Where;
    return reason;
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

std::string NewPath(const TFileRow& row, const TRenameOptions& options)
{
    std::string target;
    const std::string_view folder = options.TenSam ? platform::FolderPart(row.Path)
                                                   : std::string_view(target = platform::WithSeparator(options.Katalog));
    const std::string_view extension = RowExtension(row);
    // Made at its length: a run makes one for every row.
    std::string path;
    path.reserve(folder.size() + row.SuggestedName.size() + extension.size());
    path.append(folder).append(row.SuggestedName).append(extension);
    return path;
}

std::optional<TStayReason> TSystemMover::Move(const std::string& from, const std::string& to)
{
    return StayReasonOf(platform::MoveFileNoReplace(from, to, steps));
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
        messages.Information(TNotice::NoTargetFolder);
        return TRenameResult::TargetMissing;
    }
    if (list.Row(0).SuggestedName.empty()) {
        messages.Information(TNotice::NoSuggestions);
        return TRenameResult::NoSuggestion;
    }
    const std::size_t count = list.Count();
    progress.SetPosition(0);
    progress.SetMin(0);
    progress.SetMax(ProgressMax(count));
    // The reasons of the rows that stay reach the list's observer at once, before the rows
    // that moved leave.
    TFileList::Batch reasons(list);
    TRemoveMoved removal(list);
    TTargetNames names;
    // What a worker asked ahead of a row's turn: the mover's look-ups, whether the file is a
    // leftover, and why the new name's file system refuses it (when the name changes).
    struct Asked {
        TMoveLookups Lookups;
        bool Leftover = false;
        std::optional<TStayReason> Refusal;
    };
    // One row, its paths filled in; ahead: what a worker asked meanwhile, if one did.
    const auto handle = [&](TRenameOutcome& outcome, Asked* ahead) {
        const std::size_t i = outcome.Row;
        if (list.Row(i).SuggestedName.empty()) {
            outcome.Reason = StayReason(TStayKind::NoSuggestion);
        } else {
            if (ahead ? ahead->Leftover : platform::IsMoveLeftover(outcome.From)) {
                // What a killed move left, found before recovery took it away: no song to move.
                outcome.Reason = StayReason(TStayKind::ProgramLeftover);
            } else if (outcome.From != outcome.To) {
                // A name the target file system refuses is not tried (nor foretold as a move).
                outcome.Reason = ahead ? std::move(ahead->Refusal) : names.Refusal(outcome.To);
            }
            if (!outcome.Reason) {
                outcome.Reason = ahead ? mover.MoveLookedUp(outcome.From, outcome.To, ahead->Lookups)
                                       : mover.Move(outcome.From, outcome.To);
            }
        }
        if (outcome.Moved()) {
            removal.Mark(i);
        } else {
            list.SetStayReason(i, *outcome.Reason);
        }
        if (report) {
            report(outcome);
        }
        progress.SetPosition(progress.Position() + 1);
    };
    // The rows from the bottom up: the k-th is row count - 1 - k.
    const auto paths = [&](std::size_t k, std::string& from, std::string& to) {
        const TFileRow& row = list.Row(count - 1 - k);
        from = row.Path;
        to = row.SuggestedName.empty() ? std::string() : NewPath(row, options);
        return !row.SuggestedName.empty();
    };
    const unsigned workers = mover.LookAheadWorkers();
    if (workers == 0) {
        for (std::size_t k = 0; k < count; ++k) {
            // A requested stop ends the run between rows; the rows not reached stay as they are.
            if (platform::StopRequested()) {
                return TRenameResult::Interrupted;
            }
            TRenameOutcome outcome;
            outcome.Row = count - 1 - k;
            paths(k, outcome.From, outcome.To);
            handle(outcome, nullptr);
        }
        return TRenameResult::Done;
    }
    // The mover only asks the disk: its look-ups run on worker threads a bounded window ahead,
    // and each row is still handled on this thread in its turn, as the loop above does it. Nothing
    // is moved meanwhile, so what a worker found is what the row's turn would find. paths only
    // reads rows, and a row's turn changes only that row: the workers make the paths too.
    mover.Foresee(count, paths);
    struct Ahead {
        TRenameOutcome Outcome;
        Asked Found;
    };
    struct Stopped {};
    TPoolShape shape;
    shape.Workers = workers;
    shape.Chunk = LookAheadChunk;
    shape.WindowChunks = LookAheadWindow;
    try {
        RunOrdered<std::size_t>(
            count, shape, [](std::size_t k) { return k; },
            [&mover, &paths, count] {
                // The rows of one folder follow one another: its folder is looked up once a run of them.
                return [&mover, &paths, count, memory = TLookAheadMemory(), folder = std::string(),
                        folderInfo = platform::EntryInfo(), refusals = TTargetNames()](std::size_t k) mutable {
                    Ahead move;
                    TRenameOutcome& outcome = move.Outcome;
                    outcome.Row = count - 1 - k;
                    if (!paths(k, outcome.From, outcome.To)) {
                        return move;
                    }
                    move.Found.Leftover = platform::IsMoveLeftover(outcome.From);
                    move.Found.Lookups = mover.LookUp(outcome.From, outcome.To, memory);
                    if (outcome.From != outcome.To) {
                        if (const std::string_view toFolder = platform::ContainingFolderView(outcome.To); toFolder != folder) {
                            folder = std::string(toFolder);
                            folderInfo = platform::LookUpTarget(folder);
                        }
                        move.Found.Refusal = refusals.Refusal(outcome.To, &folderInfo);
                    }
                    return move;
                };
            },
            [&](std::size_t, Ahead&& move) {
                if (platform::StopRequested()) {
                    throw Stopped{};
                }
                handle(move.Outcome, &move.Found);
            },
            [&progress] { progress.LetEventsRun(); });
    } catch (const Stopped&) {
        return TRenameResult::Interrupted;
    }
    return TRenameResult::Done;
}

}  // namespace sonikor
