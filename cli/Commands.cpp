/*
 * Picks the command by the first word, hands it the remaining words and passes its exit status
 * back. The general help and the version are answered here; a missing or unknown command gets the
 * usage on err and status 2.
 */
#include "cli/Commands.h"

#include "cli/Messages.h"

namespace sonikor::cli {
namespace {

// Written by hand, apart from the chain of comparisons in RunCli: a new command has to be added in
// both places.
constexpr const char* Usage =
    "Usage: sonikor-cli COMMAND [OPTIONS] [PATH...]\n"
    "\n"
    "Gives MP3 files new names made from their tags, like the Sonikor window.\n"
    "\n"
    "Commands:\n"
    "  probe FILE...     show what the tag readers and the audio analyser find\n"
    "  suggest PATH...   list files and folders and print the suggested names\n"
    "  rename PATH...    suggest, then rename (never replacing a file)\n"
    "  undo [RUN]        move the files of the last rename run (or of RUN) back\n"
    "  runs              list the rename runs that can be undone\n"
    "  recover           end the moves a killed rename or undo left begun\n"
    "\n"
    "'sonikor-cli COMMAND --help' shows a command's options and exit statuses.\n"
    "\n"
    "Options:\n"
    "  -h, --help        show this text\n"
    "  --version         show the program's version\n";

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty()) {
        err << Usage;
        return 2;
    }
    const std::string& command = args.front();
    // begin() + 1 relies on the return above for an empty list.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // Only the first word counts here: in 'rename --help' the option goes to RunRename in rest.
    if (command == "--help" || command == "-h") {
        out << Usage;
        // Output may sit in a buffer until the flush, so a failed write may show only now; it
        // becomes status 1.
        return out.flush() ? 0 : 1;
    }
    if (command == "--version") {
        out << "sonikor-cli " << SONIKOR_VERSION << "\n";
        return out.flush() ? 0 : 1;
    }
    if (command == "probe") {
        return RunProbe(rest, out, err);
    }
    if (command == "suggest") {
        return RunSuggest(rest, out, err);
    }
    if (command == "rename") {
        return RunRename(rest, out, err);
    }
    if (command == "undo") {
        return RunUndo(rest, out, err);
    }
    if (command == "runs") {
        return RunRuns(rest, out, err);
    }
    if (command == "recover") {
        return RunRecover(rest, out, err);
    }
    // A word of a dash or two is no command: it is an option the program doesn't know.
    const bool option = command.size() > 1 && command[0] == '-';
    err << Message(Fill(option ? Tr("unknown option '{1}'") : Tr("unknown command '{1}'"), command)) << "\n\n" << Usage;
    return 2;
}

}  // namespace sonikor::cli
