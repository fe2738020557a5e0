#include "history/Undo.h"

#include <utility>

#include "history/RunJournal.h"
#include "platform/AppendFile.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "workflow/Json.h"

namespace sonikor {
namespace {

// The journal's side of an undo: its lines appended as the files go back.
class TUndoMarks {
public:
    TUndoMarks(const TRunRecord& run, const std::string& program, bool enabled, std::string& problem)
        : journal(run.Journal), trouble(problem)
    {
        if (!enabled) {
            return;
        }
        std::string line;
        TJsonObject(line).Text("Undo", JournalTime(TJournalClock::now())).Text("Program", program).End();
        if (!file.Open(journal) || !file.Append(line + "\n")) {
            Fail();
        }
    }

    void Undone(std::size_t move)
    {
        if (file.IsOpen() && !file.Append("{\"Undone\": " + std::to_string(move) + "}\n")) {
            Fail();
        }
    }

private:
    void Fail()
    {
        trouble = "the journal " + journal + " can't be written: " + platform::SystemErrorText(file.Error());
        file.Close();
    }

    std::string journal;
    std::string& trouble;
    platform::AppendFile file;
};

// The mover's reason as an undo meets it: the file it moves back is the one at the new name, and
// the name it takes is the old one.
TStayReason UndoReason(TStayReason reason)
{
    if (reason.Kind == TStayKind::SourceMissing) {
        reason.Kind = TStayKind::Gone;
    } else if (reason.Kind == TStayKind::TargetExists) {
        reason.Kind = TStayKind::OldNameTaken;
    }
    return reason;
}

}  // namespace

TUndoResult UndoRun(TRunRecord& run, const std::string& program, IFileMover& mover, bool dryRun, IProgress& progress,
                    const std::function<void(const TUndoOutcome&)>& report, std::string& journalProblem)
{
    TUndoMarks marks(run, program, !dryRun, journalProblem);
    const std::size_t count = run.Moves.size();
    progress.SetPosition(0);
    progress.SetMin(0);
    progress.SetMax(ProgressMax(count));
    for (std::size_t i = count; i-- > 0;) {
        TJournalMove& move = run.Moves[i];
        if (move.Undone) {
            progress.SetPosition(progress.Position() + 1);
            continue;
        }
        if (platform::StopRequested()) {
            return TUndoResult::Interrupted;
        }
        TUndoOutcome outcome;
        outcome.Move = i;
        outcome.From = move.To;
        outcome.To = move.From;
        platform::FileStamp now;
        if (!platform::ReadFileStamp(move.To, now)) {
            outcome.Reason = StayReason(TStayKind::Gone);
        } else if (now != move.Stamp) {
            outcome.Reason = StayReason(TStayKind::ChangedSince);
        } else if (std::optional<TStayReason> reason = mover.Move(outcome.From, outcome.To)) {
            outcome.Reason = UndoReason(std::move(*reason));
        } else if (!dryRun) {
            move.Undone = true;
            marks.Undone(i);
        }
        if (report) {
            report(outcome);
        }
        progress.SetPosition(progress.Position() + 1);
    }
    return TUndoResult::Done;
}

}  // namespace sonikor
