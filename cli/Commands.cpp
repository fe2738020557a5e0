#include "cli/Commands.h"

namespace sonikor::cli {
namespace {

constexpr const char* Usage =
    "Usage: sonikor-cli COMMAND [OPTIONS] PATH...\n"
    "\n"
    "Gives MP3 files new names made from their tags, like the Sonikor window.\n"
    "\n"
    "Commands:\n"
    "  probe [--all-versions] [--json] FILE...\n"
    "                                show what the tag readers and the audio analyser find\n"
    "  suggest [--settings INI] [--key KEY] [--all-versions] [--jobs N] [--json] PATH...\n"
    "                                list files and folders and print the suggested names\n"
    "  rename [--settings INI] [--key KEY] [--all-versions] [--jobs N] [--dry-run] [--json] PATH...\n"
    "                                suggest, then rename (never replacing a file)\n"
    "\n"
    "Options:\n"
    "  --all-versions                read the frames of ID3v2.4 and ID3v2.2 tags too (as\n"
    "                                WszystkieWersje=1 in the settings file does)\n"
    "  --help                        show this text\n"
    "  --version                     show the program's version\n";

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty()) {
        err << Usage;
        return 2;
    }
    const std::string& command = args.front();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h") {
        out << Usage;
        return 0;
    }
    if (command == "--version") {
        out << "sonikor-cli " << SONIKOR_VERSION << "\n";
        return 0;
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
    err << "sonikor-cli: unknown command '" << command << "'\n\n" << Usage;
    return 2;
}

}  // namespace sonikor::cli
