#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/DisplayText.h"
#include "cli/LineOutput.h"
#include "cli/Messages.h"
#include "platform/FileReader.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "platform/Signals.h"
#include "settings/SettingsFile.h"
#include "workflow/AddingFiles.h"
#include "workflow/DryRun.h"
#include "workflow/Feedback.h"
#include "workflow/Json.h"
#include "workflow/NameSuggestion.h"
#include "workflow/Renaming.h"

namespace sonikor::cli {
namespace {

constexpr int StatusDone = 0;
constexpr int StatusRowsStayed = 1;
constexpr int StatusRefused = 2;
constexpr unsigned MostJobs = 1024;

constexpr const char* PlaceholderHelp =
    "The rename key's placeholders:\n"
    "  %1 artist   %2 title   %3 album   %4 track number   %5 year   %6 genre\n"
    "  %7 bit rate, such as 128CBR or 192VBR\n";

constexpr TOption SuggestOptions[] = {
    {"settings", 0, "INI", "read the options from INI instead of the program's Sonikor.ini"},
    {"key", 0, "KEY", "the rename key for this run, such as \"%4. %2\""},
    {"all-versions", 0, {}, "read the frames of ID3v2.4 and ID3v2.2 tags too\n(as WszystkieWersje=1 does)"},
    {"jobs", 0, "N", "analyse the files on N threads (1 to 1024; default: as many\nas suit the machine)"},
    {"json", 0, {}, "one JSON object per file and line"},
};

constexpr TOption RenameOptions[] = {
    {"settings", 0, "INI", "read the options from INI instead of the program's Sonikor.ini"},
    {"key", 0, "KEY", "the rename key for this run, such as \"%4. %2\""},
    {"all-versions", 0, {}, "read the frames of ID3v2.4 and ID3v2.2 tags too\n(as WszystkieWersje=1 does)"},
    {"jobs", 0, "N", "analyse the files on N threads (1 to 1024; default: as many\nas suit the machine)"},
    {"dry-run", 0, {}, "only tell what would happen; no file is touched"},
    {"json", 0, {}, "one JSON object per row and line"},
};

const std::string SuggestDetails = std::string(PlaceholderHelp) +
                                   "\n"
                                   "Exit status:\n"
                                   "  0  the suggestions were printed\n"
                                   "  1  a PATH doesn't exist, or the output could not be written\n"
                                   "  2  the command line or the options were refused (a message says why)\n";

const std::string RenameDetails = std::string(PlaceholderHelp) +
                                  "\n"
                                  "Exit status:\n"
                                  "  0    every file got its new name (or would, with --dry-run)\n"
                                  "  1    some files kept their names (each row says why), a PATH doesn't\n"
                                  "       exist, or the output could not be written (the run stops then)\n"
                                  "  2    the command line or the options were refused; nothing was moved\n"
                                  "  130  interrupted by SIGINT (143 SIGTERM, 129 SIGHUP): the run ended at\n"
                                  "       the next safe point, every finished row printed\n";

const TCommand SuggestCommand{
    "suggest", "PATH...",
    "Lists each PATH as if it were dropped on the window (a folder is searched for *.mp3\n"
    "files) and prints each file's suggested name: \"NAME -> SUGGESTION\".",
    SuggestOptions, SuggestDetails};

const TCommand RenameCommand{
    "rename", "PATH...",
    "Suggests, then gives each file its suggestion plus .mp3, in its own folder or moved into\n"
    "the target folder of the options, never replacing a file. Rows are printed from the\n"
    "bottom of the list up, each as soon as it is done: \"OLD -> NEW\", with \" (stays: REASON)\"\n"
    "for a file that keeps its name.",
    RenameOptions, RenameDetails};

struct TWorkflowArgs {
    std::string SettingsPath;
    bool SettingsNamed = false;  // by --settings
    std::optional<std::string> Key;
    bool Json = false;
    bool DryRun = false;
    bool AllVersions = false;  // WszystkieWersje for this run
    unsigned Jobs = 0;         // 0: as many workers as suit the machine
    std::vector<std::string> Paths;
};

// The window's information boxes become lines on standard error.
class TErrorMessages : public IMessages {
public:
    explicit TErrorMessages(std::ostream& stream) : err(stream) {}
    void Information(const std::string& text) override
    {
        if (text == MessageSuggestFirst && !FirstPath.empty()) {
            // The companion made the suggestions itself just now: the key gave this file no name.
            err << Message("the key gives " + ShownPath(FirstPath) + " an empty name (no tag value, and an empty " +
                           "default): nothing was renamed")
                << "\n";
        } else {
            err << text << "\n";
        }
        Shown = true;
    }
    bool Shown = false;
    std::string FirstPath;  // the top row's file, once the suggestions are made

private:
    std::ostream& err;
};

// A whole number from 1 to MostJobs, digits only.
std::optional<unsigned> ParseJobs(const std::string& text)
{
    if (text.empty() || text.size() > 4) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > MostJobs) {
        return std::nullopt;
    }
    return value;
}

// Nothing when the command line is refused (the message is written) or asks for the help
// (status 0 then).
std::optional<TWorkflowArgs> ParseArgs(const TCommand& command, const std::vector<std::string>& args,
                                       std::ostream& out, std::ostream& err, int& status)
{
    status = StatusRefused;
    const auto line = ParseCommandLine(command, args, err);
    if (!line) {
        return std::nullopt;
    }
    if (line->Has("help")) {
        out << CommandHelp(command);
        status = out.flush() ? StatusDone : StatusRowsStayed;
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
    parsed.Key = line->Value("key");
    parsed.Json = line->Has("json");
    parsed.DryRun = line->Has("dry-run");
    parsed.AllVersions = line->Has("all-versions");
    if (const auto jobs = line->Value("jobs")) {
        const auto value = ParseJobs(*jobs);
        if (!value) {
            err << Message("--jobs takes a whole number from 1 to " + std::to_string(MostJobs) + ", not '" + *jobs +
                           "'")
                << "\n";
            return std::nullopt;
        }
        parsed.Jobs = *value;
    }
    if (parsed.Paths.empty()) {
        err << Message("no PATH given") << "\n" << UsageLine(command) << "\n";
        return std::nullopt;
    }
    return parsed;
}

// A settings file that exists must be readable, and one named by --settings must exist: the
// user's key and target folder are not silently replaced by the defaults.
bool CheckSettingsFile(const TWorkflowArgs& args, std::ostream& err)
{
    const std::string& path = args.SettingsPath;
    const std::string named = args.SettingsNamed ? "--settings " + ShownPath(path) : "the settings file " + ShownPath(path);
    if (platform::IsExistingFolder(path)) {
        err << Message(named + ": is a folder, not a settings file") << "\n";
        return false;
    }
    if (!platform::IsExistingFile(path)) {
        if (args.SettingsNamed) {
            err << Message(named + ": no such file") << "\n";
            return false;
        }
        return true;  // no settings yet: the defaults
    }
    platform::FileReader reader;
    if (!reader.Open(path)) {
        err << Message(named + ": can't be read") << "\n";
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
            err << Message(ShownPath(path) + ": no such file or folder") << "\n";
            all = false;
        }
    }
    return all;
}

// What both commands do first: the arguments, the options of the settings file (only read) with
// the key of the command line, and the paths listed as dropped names with their suggestions.
struct TSuggestedRun {
    TWorkflowArgs Args;
    TRenameOptions Options;
    TFileList List;
    bool PathsMissing = false;
};

// False when the arguments are refused or the suggestion refused to run (its message is shown);
// status says how the command ends then.
bool ListAndSuggest(const TCommand& command, const std::vector<std::string>& args, TErrorMessages& messages,
                    std::ostream& out, std::ostream& err, TSuggestedRun& run, int& status)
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
    if (run.Args.Key) {
        run.Options.Klucz = *run.Args.Key;
    }
    if (run.Args.AllVersions) {
        run.Options.WszystkieWersje = true;
    }
    run.PathsMissing = !CheckPaths(run.Args.Paths, err);
    TUnwatchedProgress progress;
    AddDroppedNames(run.List, run.Args.Paths, run.Options, run.Args.Jobs);
    SuggestNames(run.List, run.Options, progress, messages, run.Args.Jobs);
    return !messages.Shown;
}

std::string SuggestionLine(const TFileRow& row, bool json)
{
    if (!json) {
        return ShownPath(row.OriginalName) + " -> " + ShownPath(row.SuggestedName);
    }
    std::string line;
    TJsonObject(line)
        .Text("BaseFolder", row.BaseFolder)
        .Text("OriginalName", row.OriginalName)
        .Text("SuggestedName", row.SuggestedName)
        .End();
    return line;
}

std::string OutcomeLine(const TRenameOutcome& outcome, bool json)
{
    if (json) {
        std::string line;
        TJsonObject object(line);
        object.Text("from", outcome.From).Text("to", outcome.To).Bool("moved", outcome.Moved);
        if (!outcome.Moved) {
            object.Text("reason", outcome.Reason);
        }
        object.End();
        return line;
    }
    std::string line = ShownPath(outcome.From);
    if (!outcome.To.empty()) {
        line += " -> " + ShownPath(outcome.To);
    }
    if (!outcome.Moved) {
        line += " (stays: " + outcome.Reason + ")";
    }
    return line;
}

// A path that doesn't exist makes a run that otherwise went well end with 1.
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
        lines.Line(SuggestionLine(list.Row(i), run.Args.Json));
    }
    if (!lines.Finish()) {
        ReportOutputFailure(err);
        return StatusRowsStayed;
    }
    return WithMissingPaths(StatusDone, run.PathsMissing);
}

int RunRename(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    TErrorMessages messages(err);
    TSuggestedRun run;
    int status = StatusRefused;
    if (!ListAndSuggest(RenameCommand, args, messages, out, err, run, status)) {
        return status;
    }
    TFileList& list = run.List;
    if (!list.Empty()) {
        messages.FirstPath = list.Row(0).Path;
    }
    TLineOutput lines(out, true);
    if (lines.Failed()) {
        // Closed or broken before anything moved: without the printed rows the old names are lost.
        ReportOutputFailure(err);
        return StatusRowsStayed;
    }
    // From here on a signal or a broken pipe ends the run between two moves, never inside one.
    platform::IgnoreBrokenPipe();
    platform::StopOnSignals();
    TUnwatchedProgress progress;
    TSystemMover systemMover;
    TDryRunMover dryRunMover;
    IFileMover& mover = run.Args.DryRun ? static_cast<IFileMover&>(dryRunMover) : systemMover;
    const bool json = run.Args.Json;
    bool outputFailed = false;
    const TRenameResult result =
        RenameFiles(list, run.Options, progress, messages, mover, [&](const TRenameOutcome& outcome) {
            if (!lines.Line(OutcomeLine(outcome, json)) && !outputFailed) {
                outputFailed = true;
                platform::RequestStop();  // no further move without its line
            }
        });
    if (outputFailed) {
        err << Message("standard output can't be written: the run stopped before the next move") << "\n";
        return StatusRowsStayed;
    }
    if (const int signal = platform::StopSignal(); signal != 0) {
        err << Message("interrupted: the files not yet reached keep their names") << "\n";
        return 128 + signal;
    }
    if (result == TRenameResult::TargetMissing || result == TRenameResult::NoSuggestion) {
        return StatusRefused;
    }
    return WithMissingPaths(list.Empty() ? StatusDone : StatusRowsStayed, run.PathsMissing);
}

}  // namespace sonikor::cli
