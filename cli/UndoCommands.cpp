/*
 * Carries out the commands that undo a run and that list the runs, both working from the journals
 * TRunHistory reads. An undo first finishes moves that were cut off, then chooses its run, and
 * hands it to UndoRun with a mover that either moves files or only pretends to. Each outcome comes
 * back through a callback that counts it and prints its row, and the exit status is put together
 * from those outcomes, the recovery and the way the output ended. The listing reads one journal
 * after another and prints a row for each run that has moves to show.
 */
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DisplayText.h"
#include "cli/LineOutput.h"
#include "cli/Messages.h"
#include "cli/MovingRun.h"
#include "cli/Options.h"
#include "cli/ReasonWords.h"
#include "cli/Recovering.h"
#include "history/RunHistory.h"
#include "history/RunJournal.h"
#include "history/Undo.h"
#include "workflow/DryRun.h"
#include "workflow/Json.h"
#include "workflow/Renaming.h"

namespace sonikor::cli {
namespace {

constexpr auto UndoOptions = std::to_array<TOption>({
    {"dry-run", 'n', {}, "only tell what would go back; no file is touched"},
    {"json", 0, {}, "one JSON object per move and line: Path (where\nthe run put the file), Target (where it goes\nback), Status (restored or stays), Reason and\nCode"},
    {"quiet", 'q', {}, "no summary line on standard error at the end"},
    {"summary", 0, {}, "with --json: the counts as a last object, Summary"},
});

constexpr auto RunsOptions = std::to_array<TOption>({
    {"json", 0, {}, "one JSON object per run and line: Run, Started,\nProgram, Moves, Undone, UndoBegun, Journal"},
});

const TCommand UndoCommand{
    "undo", "[RUN]",
    "Moves the files of the newest run not yet fully undone (or of RUN, as\n"
    "'sonikor-cli runs' lists them) back to their old names, the newest move first;\n"
    "an undo that was cut off is continued. Moves that a killed run or undo left\n"
    "begun are recovered first, as 'sonikor-cli recover' does. A file goes back only\n"
    "when it is still at its new name, unchanged (same inode, size and modification\n"
    "time), and its old name is free; a file is never replaced. Each row is printed\n"
    "as it is done: \"NEW -> OLD\", with \" (stays: REASON)\" for a file that stays:\n"
    "\"changed since\", \"gone\", \"old name taken\" or what the move met. Undoing a run\n"
    "again tries the files that stayed the first time. The run ends with a summary\n"
    "on standard error: \"2 moved back, 1 stayed: changed since 1\".",
    UndoOptions,
    "Exit status:\n"
    "  0    every file went back (or would, with --dry-run)\n"
    "  1    some files stayed, a move of a killed run couldn't be recovered, or the\n"
    "       output could not be written\n"
    "  2    a message: no run to undo, no such RUN, a journal folder that is not the\n"
    "       user's own, or the command line was refused\n"
    "  130  ended by SIGINT (143 SIGTERM, 129 SIGHUP) at the next safe point\n"
    "  141  --dry-run only: the reader of the output went away (| head), quietly\n"};

const TCommand RunsCommand{
    "runs", "",
    "Lists the journals of the rename runs, the newest first: the run, when it began\n"
    "(UTC), the program that made it, the files it moved and whether they were moved\n"
    "back. Journals older than 90 days or beyond the newest 100 are removed when a\n"
    "new one is written.",
    RunsOptions,
    "Exit status:\n"
    "  0    the runs were listed (there may be none)\n"
    "  1    the output could not be written\n"
    "  2    the command line was refused, or the journal folder is not the user's own\n"
    "  141  the reader of the output went away (| head): ended quietly\n"};

// From is where the run put the file and To its old name, so the arrow points in the direction of
// the undo. A reason is added only when the outcome carries one.
std::string UndoLine(const TUndoOutcome& outcome, bool json)
{
    if (json) {
        std::string line;
        TJsonObject object(line);
        object.Text("Path", outcome.From).Text("Target", outcome.To).Text("Status", outcome.Restored() ? "restored" : "stays");
        if (outcome.Reason) {
            AddReason(object, *outcome.Reason);
        }
        object.End();
        return line;
    }
    std::string line = ShownPath(outcome.From) + " -> " + ShownPath(outcome.To);
    if (outcome.Reason) {
        line += StaysText(*outcome.Reason);
    }
    return line;
}

// UndoBegun separates a run never undone from one whose undo brought nothing back: with 12 moves
// and none undone, the first gives "no" and the second "0 of 12". Testing "no" first also keeps a
// run with no moves and no undo from showing "yes", since its counts are equal at 0.
std::string UndoneText(const TRunRecord& run)
{
    const std::size_t undone = run.UndoneCount();
    if (!run.UndoBegun && undone == 0) {
        return "no";
    }
    if (undone == run.Moves.size()) {
        return "yes";
    }
    return std::to_string(undone) + " of " + std::to_string(run.Moves.size());
}

// One line of the table of runs, in its columns: the header's and each run's alike.
std::string RunsRow(const std::string& run, const std::string& started, const std::string& program,
                    const std::string& moves, const std::string& undone)
{
    // The widths are minimums: a longer value pushes the later columns to the right. A row that
    // doesn't fit is cut at 159 bytes, because snprintf keeps the last one for the terminating
    // zero.
    char text[160];
    std::snprintf(text, sizeof text, "%-22s %-19s  %-12s %6s  %s", run.c_str(), started.c_str(), program.c_str(),
                  moves.c_str(), undone.c_str());
    return text;
}

// "2025-01-31T14:22:33.123Z" as "2025-01-31 14:22:33".
std::string ShownTime(const std::string& started)
{
    // 19 is the 10 characters of the date, the "T" and the 8 of the time, so both substr calls
    // stay inside the text. Fractions and the "Z" are dropped; a time in another form is shown as
    // it stands.
    if (started.size() >= 19 && started[10] == 'T') {
        return started.substr(0, 10) + " " + started.substr(11, 8);
    }
    return started;
}

// The JSON form keeps the journal's own time and program text and gives UndoBegun and the undone
// count separately; the table shortens the time and merges the two into the words of UndoneText.
std::string RunLine(const TRunRecord& run, bool json)
{
    if (json) {
        std::string line;
        TJsonObject(line)
            .Text("Run", run.Run)
            .Text("Started", run.Started)
            .Text("Program", run.Program)
            .Unsigned("Moves", run.Moves.size())
            .Unsigned("Undone", run.UndoneCount())
            .Bool("UndoBegun", run.UndoBegun)
            .Text("Journal", run.Journal)
            .End();
        return line;
    }
    return RunsRow(run.Run, ShownTime(run.Started), ShownPath(run.Program), std::to_string(run.Moves.size()),
                   UndoneText(run));
}

}  // namespace

// Returns the exit status. Each refusal before the moves writes its message to err and ends with
// StatusRefused; from Begin on, the status depends on the output and on what became of the files.
int RunUndo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // Taken before the parsing, so that the time given to TMovingRun also covers the recovery and
    // the choice of the run.
    const auto started = TTerminalProgress::Clock::now();
    int status = StatusRefused;
    const auto line = ParseCommandOrHelp(UndoCommand, args, out, err, status);
    if (!line) {
        return status;
    }
    if (line->Operands.size() > 1) {
        err << Message(Tr("undo takes one RUN at most")) << "\n" << UsageLine(UndoCommand) << "\n";
        return StatusRefused;
    }
    const TRunHistory history;
    const std::string& folder = history.Folder();
    if (folder.empty()) {
        err << Message(Tr("there is no folder for the journals (no home folder): nothing to undo")) << "\n";
        return StatusRefused;
    }
    if (!history.Problem().empty()) {
        err << Message(Fill(Tr("{1}: nothing is undone"), history.Problem())) << "\n";
        return StatusRefused;
    }
    // Before the run is chosen: a move of an undo that was cut off ends first.
    const bool recovered = RecoverBeforeRun(err, line->Has("dry-run"));
    TRunRecord run;
    if (!line->Operands.empty()) {
        const std::string& name = line->Operands.front();
        // Checked before Read, so that a word that can't be a run gets the message pointing to the
        // list, not the one about a missing journal.
        if (!IsRunName(name)) {
            err << Message(Fill(Tr("'{1}' is not a run: 'sonikor-cli runs' lists them"), ShownPath(name))) << "\n";
            return StatusRefused;
        }
        if (!history.Read(name, run)) {
            err << Message(Fill(Tr("no journal of run {1} in {2}"), name, ShownPath(folder))) << "\n";
            return StatusRefused;
        }
    } else if (!history.NewestUndoable(run)) {
        err << Message(Fill(Tr("no run to undo in {1}: 'sonikor-cli runs' lists them"), ShownPath(folder))) << "\n";
        return StatusRefused;
    }

    const bool json = line->Has("json");
    const bool dryRun = line->Has("dry-run");
    if (!CheckSummaryOption(*line, err)) {
        return StatusRefused;
    }
    TMovingRun moving(out, err, {TSummaryOf::Undo, dryRun, json, line->Has("summary"), line->Has("quiet")}, started);
    if (!moving.Begin()) {
        return StatusRowsStayed;
    }
    TSystemMover systemMover;
    TDryRunMover dryRunMover;
    // The cast gives both branches of the conditional one type, which two separate mover classes
    // lack. Both movers live until the function returns, so the reference stays valid throughout
    // UndoRun.
    IFileMover& mover = dryRun ? static_cast<IFileMover&>(dryRunMover) : systemMover;
    std::string journalProblem;
    bool allBack = true;
    UndoRun(run, ProgramName, mover, dryRun, moving.Progress(),
            [&](const TUndoOutcome& outcome) {
                // Once one file has stayed, allBack remains false, whatever the later outcomes
                // are.
                allBack = allBack && outcome.Restored();
                if (outcome.Reason) {
                    moving.Counts().AddStayed(*outcome.Reason);
                } else {
                    moving.Counts().AddMoved();
                }
                moving.Row(UndoLine(outcome, json));
            },
            journalProblem);
    // A journal that couldn't be kept up is only a warning: the files have gone back all the same,
    // and the exit status is not changed by it.
    if (!journalProblem.empty()) {
        err << Warning(Fill(Tr("{1}: the journal doesn't know which files went back"), journalProblem)) << "\n";
    }
    // An ending reported here, such as a signal, takes precedence over the status worked out from
    // the files.
    if (const auto ending = moving.Ending(Tr("the files not yet reached stay where the run put them"))) {
        return *ending;
    }
    // Recovery counts too: if all 3 files went back but an older interrupted move couldn't be
    // recovered, the status is StatusRowsStayed.
    return allBack && recovered ? StatusDone : StatusRowsStayed;
}

int RunRuns(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    int status = StatusRefused;
    const auto line = ParseCommandWithoutOperands(RunsCommand, args, out, err, status);
    if (!line) {
        return status;
    }
    const bool json = line->Has("json");
    const TRunHistory history;
    if (!history.Problem().empty()) {
        err << Message(Fill(Tr("{1}: its runs are not read"), history.Problem())) << "\n";
        return StatusRefused;
    }
    TLineOutput lines(out, false);
    // JSON output counts as headed from the start and so gets no header. In the table the header
    // waits for the first run that is listed, so an empty history prints nothing at all.
    bool headed = json;
    for (const std::string& name : history.Runs()) {
        // A run that moved nothing (killed before its first move) is no run to undo.
        TRunRecord run;
        // A journal that can't be read is passed over without a message. A run with only pending
        // moves is still listed, with 0 in the MOVES column.
        if (!history.Read(name, run) || (run.Moves.empty() && run.Pending.empty())) {
            continue;
        }
        if (!headed) {
            lines.Line(RunsRow("RUN", "STARTED (UTC)", "PROGRAM", "MOVES", "UNDONE"));
            headed = true;
        }
        lines.Line(RunLine(run, json));
    }
    if (!lines.Finish()) {
        return OutputFailed(err);
    }
    return StatusDone;
}

}  // namespace sonikor::cli
