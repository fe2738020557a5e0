/*
 * Turns the words after a command's name into options and operands, checked against that command's
 * option table, and lays out the help from the same table. ParseCommandLine does the parsing,
 * ParseCommandOrHelp adds the answer to --help, and ParseCommandWithoutOperands adds a refusal of
 * operands on top of that. Each returns nothing once it has written the message or the help
 * itself, so a caller of the last two has only the status left to return.
 */
#include "cli/CommandLine.h"

#include <algorithm>

#include "cli/Messages.h"

namespace sonikor::cli {
namespace {

// Looked up before a command's own table, so an entry named "help" or 'h' there would never be
// reached.
constexpr TOption HelpOption{"help", 'h', {}, "show this text"};
constexpr std::size_t HelpColumn = 30;

// Matches whole names only: --dry is unknown where the table has --dry-run. The pointer leads into
// the command's table or to HelpOption, so it lasts only as long as that table.
const TOption* FindLong(const TCommand& command, std::string_view name)
{
    if (name == HelpOption.Long) {
        return &HelpOption;
    }
    const auto found = std::find_if(command.Options.begin(), command.Options.end(),
                                    [name](const TOption& option) { return option.Long == name; });
    return found == command.Options.end() ? nullptr : &*found;
}

const TOption* FindShort(const TCommand& command, char name)
{
    if (name == HelpOption.Short) {
        return &HelpOption;
    }
    const auto found = std::find_if(command.Options.begin(), command.Options.end(),
                                    [name](const TOption& option) { return option.Short == name; });
    return found == command.Options.end() ? nullptr : &*found;
}

void Refuse(const TCommand& command, const std::string& text, std::ostream& err)
{
    err << Message(text) << "\n" << UsageLine(command) << "\nTry 'sonikor-cli " << command.Name << " --help'.\n";
}

}  // namespace

// An option given twice yields its later value. A flag that was given yields an empty string, so
// nothing means it wasn't given at all.
std::optional<std::string> TParsedLine::Value(std::string_view option) const
{
    const auto found = given.find(std::string(option));
    if (found == given.end() || found->second.empty()) {
        return std::nullopt;
    }
    return found->second.back();
}

std::vector<std::string> TParsedLine::Values(std::string_view option) const
{
    const auto found = given.find(std::string(option));
    return found == given.end() ? std::vector<std::string>() : found->second;
}

// Positions start at 1 and no two uses share one, so there are no ties. The result is the caller's
// own view, not one into the map.
std::string_view TParsedLine::Last(std::initializer_list<std::string_view> options) const
{
    std::string_view last;
    std::size_t lastAt = 0;
    for (const std::string_view option : options) {
        const auto found = order.find(std::string(option));
        if (found != order.end() && (last.empty() || found->second > lastAt)) {
            last = option;
            lastAt = found->second;
        }
    }
    return last;
}

std::optional<TParsedLine> ParseCommandLine(const TCommand& command, const std::vector<std::string>& args,
                                            std::ostream& err)
{
    TParsedLine parsed;
    std::size_t position = 0;
    // The long name is the key for both forms, so -n and --dry-run count as one option. Values
    // pile up while the position is overwritten: after '-n --ini x -n', dry-run stands at 3 and
    // ini at 2.
    const auto use = [&](const TOption& option, std::string value) {
        parsed.given[std::string(option.Long)].push_back(std::move(value));
        parsed.order[std::string(option.Long)] = ++position;
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty word and a lone '-' fall under the size test. Asking optionsEnded first makes a
        // second '--' an operand.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.Operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg[1] == '-') {
            const std::size_t equals = arg.find('=');
            // Only the first '=' splits the word: in '--ini=a=b' it is at 5, so the name is the 3
            // characters from 2, and the value is 'a=b'.
            const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            const TOption* option = FindLong(command, name);
            if (!option) {
                Refuse(command, Fill(Tr("unknown option '{1}'"), "--" + name), err);
                return std::nullopt;
            }
            if (option->ValueName.empty()) {
                if (equals != std::string::npos) {
                    Refuse(command, Fill(Tr("option '{1}' takes no value"), "--" + name), err);
                    return std::nullopt;
                }
                // The empty string records the use, which is what Has looks for.
                use(*option, {});
            } else if (equals != std::string::npos) {
                use(*option, arg.substr(equals + 1));
            } else if (i + 1 < args.size()) {
                // The next word is the value whatever it looks like, even '--' or another option;
                // moving i past it keeps the loop from reading it again.
                use(*option, args[++i]);
            } else {
                Refuse(command, Fill(Tr("option '{1}' needs a value ({2})"), "--" + name, option->ValueName), err);
                return std::nullopt;
            }
            continue;
        }
        // One or more short options; one that takes a value takes the rest of the word or the next.
        for (std::size_t at = 1; at < arg.size(); ++at) {
            const TOption* option = FindShort(command, arg[at]);
            if (!option) {
                Refuse(command, Fill(Tr("unknown option '{1}'"), std::string{'-', arg[at]}), err);
                return std::nullopt;
            }
            if (option->ValueName.empty()) {
                use(*option, {});
                continue;
            }
            if (at + 1 < arg.size()) {
                // The rest is taken as it stands: with a flag n and a value option i, '-nifoo'
                // gives n, then i with 'foo', and '-i=foo' gives '=foo'.
                use(*option, arg.substr(at + 1));
            } else if (i + 1 < args.size()) {
                use(*option, args[++i]);
            } else {
                Refuse(command, Fill(Tr("option '{1}' needs a value ({2})"), std::string{'-', arg[at]}, option->ValueName),
                       err);
                return std::nullopt;
            }
            // The word is used up; going on would read the letters of the value as options.
            break;
        }
    }
    return parsed;
}

std::optional<TParsedLine> ParseCommandOrHelp(const TCommand& command, const std::vector<std::string>& args,
                                              std::ostream& out, std::ostream& err, int& status)
{
    // Covers a refusal by the parser. It stays 2 when a line is returned, so it means something
    // only when nothing is.
    status = 2;
    auto line = ParseCommandLine(command, args, err);
    // Reached only when the whole line parsed: --help beside an unknown option is still refused.
    if (line && line->Has("help")) {
        out << CommandHelp(command);
        status = out.flush() ? 0 : 1;
        return std::nullopt;
    }
    return line;
}

std::optional<TParsedLine> ParseCommandWithoutOperands(const TCommand& command, const std::vector<std::string>& args,
                                                       std::ostream& out, std::ostream& err, int& status)
{
    auto line = ParseCommandOrHelp(command, args, out, err, status);
    if (line && !line->Operands.empty()) {
        err << Message(Fill(Tr("{1} takes no operand"), command.Name)) << "\n" << UsageLine(command) << "\n";
        // status still holds the 2 set by ParseCommandOrHelp.
        return std::nullopt;
    }
    return line;
}

std::string UsageLine(const TCommand& command)
{
    return "Usage: sonikor-cli " + std::string(command.Name) + " [OPTIONS]" +
           (command.Operands.empty() ? "" : " " + std::string(command.Operands));
}

std::string CommandHelp(const TCommand& command)
{
    std::string text = UsageLine(command) + "\n\n" + std::string(command.Summary) + "\n\nOptions:\n";
    const auto add = [&text](const TOption& option) {
        std::string head = "  ";
        // Four blanks take the place of "-n, ", so the long names line up.
        head += option.Short ? std::string("-") + option.Short + ", " : "    ";
        head += "--" + std::string(option.Long);
        if (!option.ValueName.empty()) {
            head += " " + std::string(option.ValueName);
        }
        std::string_view help = option.Help;
        bool firstLine = true;
        // firstLine lets an option without help text still print its head.
        while (!help.empty() || firstLine) {
            const std::size_t end = help.find('\n');
            const std::string_view line = help.substr(0, end);
            // A head of up to 28 characters shares the line, with at least two blanks after it: "
            // -n, --dry-run" is 15 long and gets 15 more. A longer one stands alone, and its help
            // starts on the next line.
            if (firstLine && head.size() + 1 < HelpColumn) {
                text += head + std::string(HelpColumn - head.size(), ' ');
            } else {
                if (firstLine) {
                    text += head + "\n";
                }
                text += std::string(HelpColumn, ' ');
            }
            text += std::string(line) + "\n";
            firstLine = false;
            help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
        }
    };
    for (const TOption& option : command.Options) {
        add(option);
    }
    add(HelpOption);
    if (!command.Details.empty()) {
        text += "\n" + std::string(command.Details);
    }
    return text;
}

}  // namespace sonikor::cli
