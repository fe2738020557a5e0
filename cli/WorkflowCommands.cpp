#include <array>
#include <optional>
#include <ostream>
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
#include "cli/SummaryLine.h"
#include "cli/TerminalProgress.h"
#include "history/JournaledMoves.h"
#include "platform/FileInfo.h"
#include "platform/FileReader.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/WholeStream.h"
#include "settings/SettingsFile.h"
#include "workflow/AddingFiles.h"
#include "workflow/DryRun.h"
#include "workflow/Feedback.h"
#include "workflow/Json.h"
#include "workflow/NameSuggestion.h"
#include "workflow/PortableNames.h"
#include "workflow/Renaming.h"

namespace sonikor::cli {
namespace {

constexpr const char* PlaceholderHelp =
    "The rename key's placeholders:\n"
    "  %1 artist   %2 title   %3 album   %4 track number   %5 year   %6 genre\n"
    "  %7 bit rate, such as 128CBR or 192VBR\n";

// The options of both commands, then each one's own.
constexpr auto ListingOptions = std::to_array<TOption>({
    {"settings", 0, "INI", "read the options from INI, not from the program's\nSonikor.ini"},
    {"key", 0, "KEY", "the rename key for this run (Klucz), as \"%4. %2\""},
    {"target", 0, "DIR", "move the files into the folder DIR (Katalog,\nwith TenSam off)"},
    {"in-place", 0, {}, "rename each file in its own folder (TenSam)"},
    {"recursive", 0, {}, "search the subfolders of a folder PATH too\n(Podkatalogi)"},
    {"no-recursive", 0, {}, "search only the folder PATH itself"},
    {"all-versions", 0, {}, "read the frames of ID3v2.4 and ID3v2.2 tags too, as\nWszystkieWersje=1 (the default) does"},
    {"only-v23", 0, {}, "read the frames of ID3v2.3 tags only, as\nWszystkieWersje=0 does: ID3v2.4 and ID3v2.2 tags\ngive the defaults"},
    {"portable-names", 0, {}, "make every suggestion a name that FAT, exFAT, NTFS\nand SMB take, on any target"},
    {"codepage", 0, "CP", CodePageHelp},
    FormatsOption,
    AllFormatsOption,
    {"files-from", 0, "FILE", "read more PATHs from FILE, one a line; \"-\" reads\nthem from standard input"},
    {"null", '0', {}, "the --files-from lists end each PATH with a NUL\nbyte, as find -print0 writes them"},
    {"jobs", 0, "N", "analyse the files on N threads (1 to 1024;\ndefault: as many as suit the machine)"},
});

constexpr auto SuggestOptions = JoinOptions(ListingOptions, std::to_array<TOption>({
    {"json", 0, {}, "one JSON object per file and line: Path,\nBaseFolder, OriginalName, SuggestedName, Target"},
}));

constexpr auto RenameOptions = JoinOptions(ListingOptions, std::to_array<TOption>({
    {"dry-run", 'n', {}, "only tell what would happen; no file is touched"},
    {"json", 0, {}, "one JSON object per row and line: Path, Target,\nStatus (moved, unchanged or stays), Reason and\nCode"},
    {"quiet", 'q', {}, "no summary line on standard error at the end"},
    {"summary", 0, {}, "with --json: the counts as a last object, Summary"},
}));

const std::string SuggestDetails = std::string(PlaceholderHelp) +
                                   "\n"
                                   "Exit status:\n"
                                   "  0    the suggestions were printed\n"
                                   "  1    a PATH doesn't exist, or the output could not be written\n"
                                   "  2    the command line or the options were refused (a message says why)\n"
                                   "  141  the reader of the output went away (| head): ended quietly\n";

const std::string RenameDetails =
    std::string(PlaceholderHelp) +
    "\n"
    "Each run that moves a file is written to a journal, so that 'sonikor-cli undo'\n"
    "can move its files back. Before it begins, a rename recovers the moves that a\n"
    "killed run left begun (as 'sonikor-cli recover' does; --dry-run only tells what\n"
    "recovery would do), each thing done a line on standard error.\n"
    "\n"
    "The run ends with a summary on standard error: \"49 renamed, 3 stayed: target\n"
    "exists 2, name too long for ext4 1\", the files that stayed counted by reason.\n"
    "\n"
    "Exit status:\n"
    "  0    every file got its new name or has it already (or would, with --dry-run)\n"
    "  1    some files kept their names (each row says why), a PATH doesn't exist, a\n"
    "       move of a killed run couldn't be recovered, or the output could not be\n"
    "       written (the run stops before its next move then)\n"
    "  2    the command line or the options were refused; nothing was moved\n"
    "  130  ended by SIGINT (143 SIGTERM, 129 SIGHUP) at the next safe point, every\n"
    "       finished row printed\n"
    "  141  --dry-run only: the reader of the output went away (| head), quietly\n";

const TCommand SuggestCommand{
    "suggest", "PATH...",
    "Lists each PATH as if it were dropped on the window (a folder is searched for\n"
    "*.mp3 files, and for those of --formats) and prints each file's suggested name:\n"
    "\"NAME -> SUGGESTION\".",
    SuggestOptions, SuggestDetails};

const TCommand RenameCommand{
    "rename", "PATH...",
    "Suggests, then gives each file its suggestion plus .mp3 (a file of another format\n"
    "its own extension in lower case), in its own folder or moved into the target\n"
    "folder, never replacing a file. Rows are printed from the bottom of the list up,\n"
    "each as soon as it is done: \"OLD -> NEW\", with \" (stays: REASON)\" for a file\n"
    "that keeps its name and \" (unchanged)\" for one that has its name already.",
    RenameOptions, RenameDetails};

struct TWorkflowArgs {
    std::string SettingsPath;
    bool SettingsNamed = false;  // by --settings
    TOptionOverrides Overrides;
    bool Json = false;
    bool DryRun = false;
    bool Quiet = false;        // no summary line
    bool JsonSummary = false;  // the summary as the last JSON object
    bool PortableNames = false;  // suggestions fit for FAT, NTFS and SMB on any target
    unsigned Jobs = 0;  // 0: as many workers as suit the machine
    std::vector<std::string> Paths;
};

// The window's information boxes, in the words of a command line, on standard error.
class TErrorMessages : public IMessages {
public:
    explicit TErrorMessages(std::ostream& stream) : err(stream) {}
    void Information(TNotice notice) override
    {
        err << Message(Text(notice)) << "\n";
        Shown = true;
    }
    bool Shown = false;
    std::string Settings;   // the settings file, as the messages name it
    std::string Target;     // Katalog of the run
    std::string FirstPath;  // the top row's file, once the suggestions are made

private:
    std::string Text(TNotice notice) const
    {
        switch (notice) {
        case TNotice::NoKey:
            return Fill(Tr("the rename key is empty: give one with --key, or as Klucz in {1}"), Settings);
        case TNotice::NoTargetFolder:
            if (Target.empty()) {
                return Tr("no target folder: give one with --target DIR, or use --in-place");
            }
            // A file of that name is there: "doesn't exist" would send the user looking for nothing.
            if (platform::LookUpTarget(Target).Exists()) {
                return Fill(Tr("the target {1} is not a folder (--target, or Katalog in {2})"), ShownPath(Target),
                            Settings);
            }
            return Fill(Tr("the target folder {1} doesn't exist (--target, or Katalog in {2})"), ShownPath(Target),
                        Settings);
        case TNotice::NoSuggestions:
            // The companion made the suggestions itself just now: the key gave this file no name.
            return Fill(Tr("the key gives {1} an empty name (no tag value, and an empty default): nothing was renamed"),
                        ShownPath(FirstPath));
        case TNotice::Count:
            break;
        }
        return {};
    }

    std::ostream& err;
};

// The PATHs of one --files-from list, appended to paths; false with a message when it can't be
// read. "-" is standard input; a line ends at "\n", or at a NUL byte with -0.
bool ReadPathList(const std::string& list, bool nulSeparated, std::vector<std::string>& paths, std::ostream& err)
{
    // Any readable file, a pipe included (--files-from <(find ...)).
    const platform::StreamContent read =
        list == "-" ? platform::ReadWholeStandardInput() : platform::ReadWholeStream(list);
    if (read.Status != platform::StreamStatus::Read) {
        const bool opened = read.Status != platform::StreamStatus::CantOpen;
        err << Message(list == "-" ? std::string(Tr("--files-from -: standard input can't be read"))
                       : opened    ? Fill(Tr("--files-from {1}: can't be read"), ShownPath(list))
                                   : Fill(Tr("--files-from {1}: can't be opened"), ShownPath(list)))
            << "\n";
        return false;
    }
    const std::string& content = read.Bytes;
    const char separator = nulSeparated ? '\0' : '\n';
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find(separator, start);
        if (end == std::string::npos) {
            end = content.size();
        }
        std::string path = content.substr(start, end - start);
        // A list written on Windows ends its lines with "\r\n"; no Windows name ends in "\r".
        if (!nulSeparated && platform::NativePathStyle == platform::PathStyle::Windows && !path.empty() &&
            path.back() == '\r') {
            path.pop_back();
        }
        if (!path.empty()) {
            paths.push_back(std::move(path));
        }
        start = end + 1;
    }
    return true;
}

// Nothing when the command line is refused (the message is written, status 2) or asks for the
// help (status 0, or 1 when it can't be written).
std::optional<TWorkflowArgs> ParseArgs(const TCommand& command, const std::vector<std::string>& args,
                                       std::ostream& out, std::ostream& err, int& status)
{
    const auto line = ParseCommandOrHelp(command, args, out, err, status);
    if (!line) {
        return std::nullopt;
    }
    TWorkflowArgs parsed;
    parsed.Paths = line->Operands;
    if (const auto settings = line->Value("settings")) {
        parsed.SettingsPath = *settings;
        parsed.SettingsNamed = true;
    } else {
        parsed.SettingsPath = SettingsFilePath();
    }
    if (!ReadOverrides(*line, parsed.Overrides, err)) {
        return std::nullopt;
    }
    parsed.Json = line->Has("json");
    parsed.DryRun = line->Has("dry-run");
    parsed.Quiet = line->Has("quiet");
    parsed.JsonSummary = line->Has("summary");
    if (!CheckSummaryOption(*line, err)) {
        return std::nullopt;
    }
    parsed.PortableNames = line->Has("portable-names");
    if (const auto jobs = line->Value("jobs")) {
        const auto value = ParseJobs(*jobs);
        if (!value) {
            err << Message(Fill(Tr("--jobs takes a whole number from 1 to {1}, not '{2}'"), std::to_string(MostJobs), *jobs))
                << "\n";
            return std::nullopt;
        }
        parsed.Jobs = *value;
    }
    for (const std::string& list : line->Values("files-from")) {
        if (!ReadPathList(list, line->Has("null"), parsed.Paths, err)) {
            return std::nullopt;
        }
    }
    if (parsed.Paths.empty()) {
        err << Message(line->Has("files-from") ? Tr("no PATH given (the --files-from list is empty)") : Tr("no PATH given"))
            << "\n"
            << UsageLine(command) << "\n";
        return std::nullopt;
    }
    return parsed;
}

// A settings file that exists must be readable, and one named by --settings must exist: the
// user's key and target folder are not silently replaced by the defaults.
bool CheckSettingsFile(const TWorkflowArgs& args, std::ostream& err)
{
    const std::string& path = args.SettingsPath;
    const std::string named =
        args.SettingsNamed ? "--settings " + ShownPath(path) : Fill(Tr("the settings file {1}"), ShownPath(path));
    if (platform::IsExistingFolder(path)) {
        err << Message(Fill(Tr("{1}: is a folder, not a settings file"), named)) << "\n";
        return false;
    }
    if (!platform::IsExistingFile(path)) {
        if (args.SettingsNamed) {
            err << Message(Fill(Tr("{1}: no such file"), named)) << "\n";
            return false;
        }
        return true;  // no settings yet: the defaults
    }
    platform::FileReader reader;
    if (!reader.Open(path)) {
        err << Message(Fill(Tr("{1}: can't be read"), named)) << "\n";
        return false;
    }
    return true;
}

// Each named path that is neither a file nor a folder gets a message; false when there was one.
bool CheckPaths(const std::vector<std::string>& paths, std::ostream& err)
{
    bool all = true;
    for (const std::string& path : paths) {
        if (!platform::IsExistingFile(path) && !platform::IsExistingFolder(path)) {
            err << Message(Fill(Tr("{1}: no such file or folder"), ShownPath(path))) << "\n";
            all = false;
        }
    }
    return all;
}

// What both commands do first: the arguments, the options of the settings file (only read) with
// those of the command line, and the paths listed as dropped names with their suggestions.
struct TSuggestedRun {
    TTerminalProgress::Clock::time_point Started = TTerminalProgress::Clock::now();
    TWorkflowArgs Args;
    TRenameOptions Options;
    TFileList List;
    bool PathsMissing = false;
    bool Unrecovered = false;  // a move a killed run left begun could not be recovered
};

// False when the arguments are refused or the suggestion refused to run (its message is shown);
// status says how the command ends then.
bool ListAndSuggest(const TCommand& command, const std::vector<std::string>& args, TErrorMessages& messages,
                    std::ostream& out, std::ostream& err, TSuggestedRun& run, int& status, bool recoverFirst = false)
{
    auto parsed = ParseArgs(command, args, out, err, status);
    if (!parsed) {
        return false;
    }
    status = StatusRefused;
    run.Args = std::move(*parsed);
    if (!CheckSettingsFile(run.Args, err)) {
        return false;
    }
    LoadOptions(run.Args.SettingsPath, run.Options);
    ApplyOverrides(run.Args.Overrides, run.Options);
    messages.Settings = run.Args.SettingsNamed ? ShownPath(run.Args.SettingsPath) : "Sonikor.ini";
    messages.Target = run.Options.Katalog;
    // Before the search, so that a file put back under its old name is found there.
    run.Unrecovered = recoverFirst && !RecoverBeforeRun(err, run.Args.DryRun);
    run.PathsMissing = !CheckPaths(run.Args.Paths, err);
    AddDroppedNames(run.List, run.Args.Paths, run.Options, run.Args.Jobs);
    TTerminalProgress progress(err, ShowsProgress(run.Args.Json), "read", run.Started);
    SuggestNames(run.List, run.Options, progress, messages, run.Args.Jobs);
    if (run.Args.PortableNames) {
        MakePortableNames(run.List, run.Options);
    }
    return !messages.Shown;
}

// The Target of suggest's and rename's JSON alike: null for a file that has none.
void AddTarget(TJsonObject& object, const std::string& target)
{
    if (target.empty()) {
        object.Raw("Target", "null");
    } else {
        object.Text("Target", target);
    }
}

std::string SuggestionLine(const TFileRow& row, const TRenameOptions& options, bool json)
{
    if (!json) {
        // One string for the line, not one for each name and their sum.
        constexpr std::string_view Arrow = " -> ";
        std::string line;
        line.reserve(row.OriginalName.size() + Arrow.size() + row.SuggestedName.size());
        AppendShownPath(line, row.OriginalName);
        line += Arrow;
        AppendShownPath(line, row.SuggestedName);
        return line;
    }
    std::string line;
    TJsonObject object(line);
    object.Text("Path", row.Path)
        .Text("BaseFolder", row.BaseFolder)
        .Text("OriginalName", row.OriginalName)
        .Text("SuggestedName", row.SuggestedName);
    AddTarget(object, row.SuggestedName.empty() ? std::string() : NewPath(row, options));
    object.End();
    return line;
}

// A row already at its name was "moved" onto itself: nothing changed.
bool Unchanged(const TRenameOutcome& outcome) { return outcome.Moved() && outcome.From == outcome.To; }

std::string OutcomeLine(const TRenameOutcome& outcome, bool json)
{
    if (json) {
        std::string line;
        TJsonObject object(line);
        object.Text("Path", outcome.From);
        AddTarget(object, outcome.To);
        object.Text("Status", Unchanged(outcome) ? "unchanged" : outcome.Moved() ? "moved" : "stays");
        if (outcome.Reason) {
            AddReason(object, *outcome.Reason);
        }
        object.End();
        return line;
    }
    std::string line;
    line.reserve(outcome.From.size() + outcome.To.size() + 8);
    AppendShownPath(line, outcome.From);
    if (Unchanged(outcome)) {
        line += UnchangedText();
        return line;
    }
    if (!outcome.To.empty()) {
        line += " -> ";
        AppendShownPath(line, outcome.To);
    }
    if (outcome.Reason) {
        line += StaysText(*outcome.Reason);
    }
    return line;
}

// A path that doesn't exist, or a move of a killed run that couldn't be recovered, makes a run
// that otherwise went well end with 1.
int WithMissingPaths(int status, bool pathsMissing)
{
    return pathsMissing && status == StatusDone ? StatusRowsStayed : status;
}

}  // namespace

int RunSuggest(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    TErrorMessages messages(err);
    TSuggestedRun run;
    int status = StatusRefused;
    if (!ListAndSuggest(SuggestCommand, args, messages, out, err, run, status)) {
        return status;
    }
    const TFileList& list = run.List;
    TLineOutput lines(out, false);
    for (std::size_t i = 0; i < list.Count() && !lines.Failed(); ++i) {
        lines.Line(SuggestionLine(list.Row(i), run.Options, run.Args.Json));
    }
    if (!lines.Finish()) {
        return OutputFailed(err);
    }
    return WithMissingPaths(StatusDone, run.PathsMissing);
}

int RunRename(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    TErrorMessages messages(err);
    TSuggestedRun run;
    int status = StatusRefused;
    if (!ListAndSuggest(RenameCommand, args, messages, out, err, run, status, true)) {
        return status;
    }
    TFileList& list = run.List;
    if (!list.Empty()) {
        messages.FirstPath = list.Row(0).Path;
    }
    const bool json = run.Args.Json;
    TMovingRun moving(out, err, {TSummaryOf::Rename, run.Args.DryRun, json, run.Args.JsonSummary, run.Args.Quiet},
                      run.Started);
    if (!moving.Begin()) {
        return StatusRowsStayed;
    }
    TJournaledMoves journaled(ProgramName);
    const TRunJournal& journal = journaled.Journal();
    TDryRunMover dryRunMover(run.Args.Jobs);
    IFileMover& mover = run.Args.DryRun ? static_cast<IFileMover&>(dryRunMover) : journaled;
    bool warned = false;
    const TRenameResult result =
        RenameFiles(list, run.Options, moving.Progress(), messages, mover, [&](const TRenameOutcome& outcome) {
            if (!warned && !journal.Problem().empty()) {
                // The rename goes on; only its undo is lost.
                err << Warning(Fill(Tr("{1}: this run can't be undone"), journal.Problem())) << "\n";
                warned = true;
            }
            moving.Counts().Add(outcome);
            moving.Row(OutcomeLine(outcome, json));
        });
    const bool refused = result == TRenameResult::TargetMissing || result == TRenameResult::NoSuggestion;
    if (const auto ending = moving.Ending(Tr("the files not yet reached keep their names"), refused)) {
        return *ending;
    }
    if (refused) {
        return StatusRefused;
    }
    return WithMissingPaths(list.Empty() ? StatusDone : StatusRowsStayed, run.PathsMissing || run.Unrecovered);
}

}  // namespace sonikor::cli
