#include "history/Undo.h"

#include <utility>

#include "history/JournalLines.h"
#include "history/JournalWriter.h"
#include "history/RunJournal.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "platform/Process.h"
#include "workflow/Json.h"

namespace sonikor {
namespace {

// The journal's side of an undo: its first line, then each move's intent, steps and end, appended
// as the files go back.
class TUndoMarks {
public:
    TUndoMarks(const TRunRecord& run, const std::string& program, bool enabled) : active(enabled)
    {
        if (!enabled) {
            return;
        }
        if (!writer.Open(run.Journal)) {
            writer.Fail("the journal " + run.Journal + " can't be written: " + platform::SystemErrorText(writer.Error()));
            return;
        }
        writer.NumberFrom(run.NextIntent);
        const platform::ProcessMark self = platform::ThisProcess();
        std::string line;
        TJsonObject(line)
            .Text("Undo", JournalTime(TJournalClock::now()))
            .Text("Program", program)
            .Unsigned(journal::Pid, self.Pid)
            .Text(journal::Boot, self.Boot)
            .End();
        writer.Line(std::move(line));
    }

    void Intend(std::size_t move, const TJournalMove& moved)
    {
        if (active) {
            writer.Intend(moved.To, moved.From, move);
        }
    }
    void Undone(std::size_t move) { writer.Undone(move); }
    void Ended() { writer.Ended(); }
    platform::IMoveSteps* Steps() { return active ? &writer : nullptr; }
    const std::string& Problem() const { return writer.Problem(); }

private:
    bool active;
    TJournalWriter writer;
};

// The steps of the mover's moves go to the undo's journal while the undo lasts.
class TToldSteps {
public:
    TToldSteps(IFileMover& mover, platform::IMoveSteps* steps) : told(mover) { told.TellStepsTo(steps); }
    ~TToldSteps() { told.TellStepsTo(nullptr); }
    TToldSteps(const TToldSteps&) = delete;
    TToldSteps& operator=(const TToldSteps&) = delete;

private:
    IFileMover& told;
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
    TUndoMarks marks(run, program, !dryRun);
    const TToldSteps told(mover, marks.Steps());
    const std::size_t count = run.Moves.size();
    progress.SetPosition(0);
    progress.SetMin(0);
    progress.SetMax(ProgressMax(count));
    TUndoResult result = TUndoResult::Done;
    for (std::size_t i = count; i-- > 0;) {
        TJournalMove& move = run.Moves[i];
        if (move.Undone) {
            progress.SetPosition(progress.Position() + 1);
            continue;
        }
        if (platform::StopRequested()) {
            result = TUndoResult::Interrupted;
            break;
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
        } else {
            marks.Intend(i, move);
            outcome.Reason = mover.Move(outcome.From, outcome.To);
            if (!outcome.Reason) {
                marks.Undone(i);
                move.Undone = !dryRun;
            } else {
                // A file left under a temporary name keeps its move open, for recovery to put back.
                if (outcome.Reason->Kind != TStayKind::UnderTemporaryName) {
                    marks.Ended();
                }
                outcome.Reason = UndoReason(std::move(*outcome.Reason));
            }
        }
        if (report) {
            report(outcome);
        }
        progress.SetPosition(progress.Position() + 1);
    }
    journalProblem = marks.Problem();
    return result;
}

}  // namespace sonikor
