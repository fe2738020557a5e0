#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Json.h"
#include "settings/SettingsFile.h"
#include "workflow/AddingFiles.h"
#include "workflow/DryRun.h"
#include "workflow/Feedback.h"
#include "workflow/NameSuggestion.h"
#include "workflow/Renaming.h"

namespace sonikor::cli {
namespace {

struct TWorkflowArgs {
    std::string SettingsPath;
    std::optional<std::string> Key;
    bool Json = false;
    bool DryRun = false;
    bool AllVersions = false;  // WszystkieWersje for this run
    unsigned Jobs = 0;  // 0: as many workers as suit the machine
    std::vector<std::string> Paths;
};

// The window's information boxes become lines on standard error.
class TErrorMessages : public IMessages {
public:
    explicit TErrorMessages(std::ostream& stream) : err(stream) {}
    void Information(const std::string& text) override
    {
        err << text << "\n";
        Shown = true;
    }
    bool Shown = false;

private:
    std::ostream& err;
};

constexpr int StatusDone = 0;
constexpr int StatusRowsStayed = 1;
constexpr int StatusRefused = 2;
constexpr unsigned MostJobs = 1024;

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

std::optional<TWorkflowArgs> ParseArgs(const char* command, const std::vector<std::string>& args, bool dryRunAllowed,
                                       std::ostream& err)
{
    TWorkflowArgs parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            parsed.Paths.push_back(arg);
            continue;
        }
        const bool takesValue = arg == "--settings" || arg == "--key" || arg == "--jobs";
        if (takesValue && i + 1 == args.size()) {
            err << "sonikor-cli " << command << ": " << arg << " needs a value\n";
            return std::nullopt;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--settings") {
            parsed.SettingsPath = args[++i];
        } else if (arg == "--key") {
            parsed.Key = args[++i];
        } else if (arg == "--jobs") {
            const auto jobs = ParseJobs(args[++i]);
            if (!jobs) {
                err << "sonikor-cli " << command << ": --jobs takes a whole number from 1 to " << MostJobs << "\n";
                return std::nullopt;
            }
            parsed.Jobs = *jobs;
        } else if (arg == "--json") {
            parsed.Json = true;
        } else if (arg == "--dry-run" && dryRunAllowed) {
            parsed.DryRun = true;
        } else if (arg == "--all-versions") {
            parsed.AllVersions = true;
        } else {
            err << "sonikor-cli " << command << ": unknown option '" << arg << "'\n";
            return std::nullopt;
        }
    }
    if (parsed.Paths.empty()) {
        err << "sonikor-cli " << command << ": no PATH given (see sonikor-cli --help)\n";
        return std::nullopt;
    }
    if (parsed.SettingsPath.empty()) {
        parsed.SettingsPath = SettingsFilePath();
    }
    return parsed;
}

// What both commands do first: the arguments, the options of the settings file (only read) with
// the key of the command line, and the paths listed as dropped names with their suggestions.
struct TSuggestedRun {
    TWorkflowArgs Args;
    TRenameOptions Options;
    TFileList List;
};

// False when the arguments are refused or the suggestion refused to run (its message is shown).
bool ListAndSuggest(const char* command, const std::vector<std::string>& args, bool dryRunAllowed,
                    TErrorMessages& messages, std::ostream& err, TSuggestedRun& run)
{
    auto parsed = ParseArgs(command, args, dryRunAllowed, err);
    if (!parsed) {
        return false;
    }
    run.Args = std::move(*parsed);
    LoadOptions(run.Args.SettingsPath, run.Options);
    if (run.Args.Key) {
        run.Options.Klucz = *run.Args.Key;
    }
    if (run.Args.AllVersions) {
        run.Options.WszystkieWersje = true;
    }
    TUnwatchedProgress progress;
    AddDroppedNames(run.List, run.Args.Paths, run.Options, run.Args.Jobs);
    SuggestNames(run.List, run.Options, progress, messages, run.Args.Jobs);
    return !messages.Shown;
}

// Appended to a buffer that is written a block at a time: a stream insertion per piece cost more
// than the rest of a row's printing.
void AppendSuggestion(const TFileRow& row, bool json, std::string& out)
{
    if (json) {
        out += "{\"BaseFolder\": ";
        out += JsonString(row.BaseFolder);
        out += ", \"OriginalName\": ";
        out += JsonString(row.OriginalName);
        out += ", \"SuggestedName\": ";
        out += JsonString(row.SuggestedName);
        out += "}\n";
    } else {
        out += row.OriginalName;
        out += " -> ";
        out += row.SuggestedName;
        out += '\n';
    }
}

void PrintOutcome(const TRenameOutcome& outcome, bool json, std::ostream& out)
{
    if (json) {
        out << "{\"from\": " << JsonString(outcome.From) << ", \"to\": " << JsonString(outcome.To)
            << ", \"moved\": " << JsonBool(outcome.Moved);
        if (!outcome.Moved) {
            out << ", \"reason\": " << JsonString(outcome.Reason);
        }
        out << "}\n";
        return;
    }
    out << outcome.From;
    if (!outcome.To.empty()) {
        out << " -> " << outcome.To;
    }
    if (!outcome.Moved) {
        out << " (stays: " << outcome.Reason << ")";
    }
    out << "\n";
}

}  // namespace

int RunSuggest(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    TErrorMessages messages(err);
    TSuggestedRun run;
    if (!ListAndSuggest("suggest", args, false, messages, err, run)) {
        return StatusRefused;
    }
    const TFileList& list = run.List;
    // Written in blocks, so that the output never takes memory that grows with the list.
    constexpr std::size_t BlockSize = 64 * 1024;
    std::string lines;
    lines.reserve(BlockSize + BlockSize / 4);
    for (std::size_t i = 0; i < list.Count(); ++i) {
        AppendSuggestion(list.Row(i), run.Args.Json, lines);
        if (lines.size() >= BlockSize || i + 1 == list.Count()) {
            out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
            lines.clear();
        }
    }
    return StatusDone;
}

int RunRename(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    TErrorMessages messages(err);
    TSuggestedRun run;
    if (!ListAndSuggest("rename", args, true, messages, err, run)) {
        return StatusRefused;
    }
    TFileList& list = run.List;
    TUnwatchedProgress progress;
    TSystemMover systemMover;
    TDryRunMover dryRunMover;
    IFileMover& mover = run.Args.DryRun ? static_cast<IFileMover&>(dryRunMover) : systemMover;
    const bool json = run.Args.Json;
    const TRenameResult result = RenameFiles(list, run.Options, progress, messages, mover,
                                             [&](const TRenameOutcome& outcome) { PrintOutcome(outcome, json, out); });
    if (result == TRenameResult::TargetMissing || result == TRenameResult::NoSuggestion) {
        return StatusRefused;
    }
    return list.Empty() ? StatusDone : StatusRowsStayed;
}

}  // namespace sonikor::cli
