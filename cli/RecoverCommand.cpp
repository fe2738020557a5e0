/*
 * Recovers the moves that an earlier run began and never ended, and puts each thing done into
 * words. RunRecover is the command and writes its lines to the output; RecoverBeforeRun does the
 * same work ahead of another run and writes to the error stream. Both pass RecoverMoves a callback
 * that gets one event at a time, and both word it through RecoveryText, unless JSON is asked for.
 * The dry-run flag goes to RecoverMoves and to the wording alike, so that the lines match what
 * happened.
 */
#include <array>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DisplayText.h"
#include "cli/LineOutput.h"
#include "cli/Messages.h"
#include "cli/Options.h"
#include "cli/Recovering.h"
#include "history/Recovery.h"
#include "history/RunHistory.h"
#include "platform/FileSystem.h"
#include "workflow/Json.h"
#include "workflow/WordTables.h"

namespace sonikor::cli {
namespace {

// RunRecover asks for these by their long names, so a name changed here has to change there too.
constexpr auto RecoverOptions = std::to_array<TOption>({
    {"dry-run", 'n', {}, "only tell what recovery would do; no file is touched"},
    {"json", 0, {}, "one JSON object per thing done and line: Path, From,\nTo, Status, Leftover, Error"},
});

// The exit statuses told in the help are the ones RunRecover returns, as StatusDone,
// StatusRowsStayed and StatusRefused; the two have to change together.
const TCommand RecoverCommand{
    "recover", "",
    "Brings to an end each move that a rename or an undo began and never ended (the\n"
    "program was killed, or the machine lost power): a move that was made but not yet\n"
    "recorded is recorded, any other is rolled back, so that each file has exactly\n"
    "one name, its new one or its old one. What the move left goes: reservations of\n"
    "names, a second name of the file, a copy whose source is whole, a copy of an\n"
    "older version. Only what the journal proves to be the move's own is touched.\n"
    "Each thing done is a line. 'sonikor-cli rename' and 'undo' recover first too.",
    RecoverOptions,
    "Exit status:\n"
    "  0  every move was recovered (or would be, with --dry-run), or there was none\n"
    "  1  a file can't be put back or a leftover removed (its line says which; a\n"
    "     later recovery tries again), or the output could not be written\n"
    "  2  the command line was refused, there is no folder for the journals, or it\n"
    "     is not the user's own\n"};

// The code of each kind in the JSON, the same whatever the words say.
constexpr TWords<TRecoveryKind> KindCodes[] = {
    {TRecoveryKind::Finished, "finished"},   {TRecoveryKind::KeptOldName, "kept-old-name"},
    {TRecoveryKind::PutBack, "put-back"},    {TRecoveryKind::Removed, "removed"},
    {TRecoveryKind::CopyKept, "copy-kept"},  {TRecoveryKind::Missing, "missing"},
    {TRecoveryKind::Failed, "failed"},
};

// None has no entry, as RecoveryLine leaves the key out before it would look here.
constexpr TWords<TLeftover> LeftoverCodes[] = {
    {TLeftover::Reservation, "reservation"},
    {TLeftover::Copy, "copy"},
    {TLeftover::StaleCopy, "stale-copy"},
    {TLeftover::SecondName, "second-name"},
};

// Gives the words for {4} of EventWords. Only the sentences for Removed use that place, so an
// empty text for None doesn't show in the others.
const char* LeftoverText(TLeftover leftover)
{
    switch (leftover) {
    case TLeftover::Reservation:
        return Tr("a reservation of the name");
    case TLeftover::Copy:
        return Tr("a copy the move made (the file is whole under its old name)");
    case TLeftover::StaleCopy:
        return Tr("a copy of an older version of the file");
    case TLeftover::SecondName:
        return Tr("a second name of the file");
    case TLeftover::None:
        break;
    }
    return "";
}

// The words of an event, done or foretold; {1} is the path, {2} the move's old name, {3} its new
// one, {4} what a removal removes.
const char* EventWords(TRecoveryKind kind, bool dryRun)
{
    // Each dry-run variant is a whole sentence of its own, so that a translation needn't be pieced
    // together. A sentence uses just the places it needs, since RecoveryText fills in all four
    // each time.
    switch (kind) {
    case TRecoveryKind::Finished:
        return dryRun ? Tr("{2} -> {3}: would be finished (the move was made, not yet recorded)")
                      : Tr("{2} -> {3}: finished (the move was made, not yet recorded)");
    case TRecoveryKind::KeptOldName:
        return dryRun ? Tr("{2}: would keep its old name (the move to {3} was cut off)")
                      : Tr("{2}: keeps its old name (the move to {3} was cut off)");
    case TRecoveryKind::PutBack:
        return dryRun ? Tr("{1} -> {2}: would be put back under its old name") : Tr("{1} -> {2}: put back under its old name");
    case TRecoveryKind::Removed:
        return dryRun ? Tr("{1}: would be removed, {4}") : Tr("{1}: removed, {4}");
    case TRecoveryKind::CopyKept:
        return dryRun ? Tr("{1}: would be kept, a copy of {2}, whose name is gone or another file's")
                      : Tr("{1}: kept, a copy of {2}, whose name is gone or another file's");
    // This kind and Failed report no change to a file, so a dry run has the same words for them.
    case TRecoveryKind::Missing:
        return Tr("{2}: neither there nor at {3}: nothing to recover");
    case TRecoveryKind::Failed:
        return Tr("{1}: can't be put back or removed, left as it is");
    }
    return "";
}

// In JSON the paths stay as they are and Status is a fixed code, so a dry run's object looks like
// a real one; only the text tells them apart.
std::string RecoveryLine(const TRecoveryEvent& event, bool dryRun, bool json)
{
    if (!json) {
        return RecoveryText(event, dryRun);
    }
    std::string line;
    TJsonObject object(line);
    object.Text("Path", event.Path).Text("From", event.From).Text("To", event.To).Text("Status", WordsOf(KindCodes, event.Kind));
    if (event.Leftover != TLeftover::None) {
        object.Text("Leftover", WordsOf(LeftoverCodes, event.Leftover));
    }
    // An error of 0 means that there was none, and the key is left out.
    if (event.Error != 0) {
        object.Number("Error", event.Error);
    }
    object.End();
    return line;
}

}  // namespace

std::string RecoveryText(const TRecoveryEvent& event, bool dryRun)
{
    std::string text = Fill(EventWords(event.Kind, dryRun), ShownPath(event.Path), ShownPath(event.From),
                            ShownPath(event.To), LeftoverText(event.Leftover));
    // The finished sentence becomes {1} of a longer one, so any kind can carry an error: on Linux,
    // number 13 adds ": Permission denied (error 13)" to it.
    if (event.Error != 0) {
        text = Fill(Tr("{1}: {2} (error {3})"), text, platform::SystemErrorText(event.Error), std::to_string(event.Error));
    }
    return text;
}

bool RecoverBeforeRun(std::ostream& err, bool dryRun)
{
    const TRunHistory history;
    const TRecoveryResult result = RecoverMoves(history, dryRun, [&](const TRecoveryEvent& event) {
        err << Message(Fill(Tr("recovery: {1}"), RecoveryText(event, dryRun))) << "\n";
    });
    // A problem is only a warning here. The result depends on the count of failed moves alone.
    if (!result.Problem.empty()) {
        err << Warning(result.Problem) << "\n";
    }
    return result.Failed == 0;
}

int RunRecover(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    int status = StatusRefused;
    // Without a parsed line the command ends here, and status is its exit code. It starts as
    // refused, which holds unless the parser sets another.
    const auto line = ParseCommandWithoutOperands(RecoverCommand, args, out, err, status);
    if (!line) {
        return status;
    }
    const TRunHistory history;
    // Both checks come before RecoverMoves, so a refused run has touched no file.
    if (history.Folder().empty()) {
        err << Message(Tr("there is no folder for the journals (no home folder): nothing to recover")) << "\n";
        return StatusRefused;
    }
    if (!history.Problem().empty()) {
        err << Message(Fill(Tr("{1}: nothing is recovered"), history.Problem())) << "\n";
        return StatusRefused;
    }
    const bool json = line->Has("json");
    const bool dryRun = line->Has("dry-run");
    TLineOutput lines(out, true);
    const TRecoveryResult result = RecoverMoves(
        history, dryRun, [&](const TRecoveryEvent& event) { lines.Line(RecoveryLine(event, dryRun, json)); });
    if (!result.Problem.empty()) {
        err << Warning(result.Problem) << "\n";
    }
    // By now the recovery is done, and lost output doesn't undo it. This test comes first, so the
    // status is StatusRowsStayed even if every move was recovered.
    if (!lines.Finish()) {
        ReportOutputFailure(err);
        return StatusRowsStayed;
    }
    return result.Failed == 0 ? StatusDone : StatusRowsStayed;
}

}  // namespace sonikor::cli
