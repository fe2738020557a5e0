#pragma once

#include <array>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The command line of one command: its options, as GNU tools take them, and its operands.
namespace sonikor::cli {

struct TOption {
    std::string_view Long;       // "dry-run" for --dry-run
    char Short = 0;              // 'n' for -n, or 0
    std::string_view ValueName;  // "INI" when it takes a value, else empty
    std::string_view Help;       // one line, or lines joined by "\n"
};

// The options of a, then those of b.
template <std::size_t N, std::size_t M>
constexpr std::array<TOption, N + M> JoinOptions(const std::array<TOption, N>& a, const std::array<TOption, M>& b)
{
    std::array<TOption, N + M> all{};
    for (std::size_t i = 0; i < N; ++i) {
        all[i] = a[i];
    }
    for (std::size_t i = 0; i < M; ++i) {
        all[N + i] = b[i];
    }
    return all;
}

struct TCommand {
    std::string_view Name;      // "rename"
    std::string_view Operands;  // "PATH..."
    std::string_view Summary;   // what it does, for the help
    std::span<const TOption> Options;
    std::string_view Details;   // the rest of the help: placeholders, exit statuses, examples
};

class TParsedLine {
public:
    bool Has(std::string_view option) const { return given.count(std::string(option)) != 0; }
    // The last value given for option, or nothing.
    std::optional<std::string> Value(std::string_view option) const;
    // Every value given for option, in order.
    std::vector<std::string> Values(std::string_view option) const;
    // Which of the options was given last, or empty when none was.
    std::string_view Last(std::initializer_list<std::string_view> options) const;
    std::vector<std::string> Operands;

private:
    friend std::optional<TParsedLine> ParseCommandLine(const TCommand&, const std::vector<std::string>&, std::ostream&);
    std::map<std::string, std::vector<std::string>> given;
    std::map<std::string, std::size_t> order;  // position of the last use of each option
};

// Options anywhere among the operands: "--name", "--name=value", "--name value", "-x", grouped
// "-xy", "-xVALUE" and "-x VALUE"; "--" ends the options, and "-" alone is an operand. An unknown
// option or a missing value is a message on err (with the command's usage line) and nothing.
// "--help" and "-h" need not be in the table.
std::optional<TParsedLine> ParseCommandLine(const TCommand& command, const std::vector<std::string>& args,
                                            std::ostream& err);

// ParseCommandLine, and the help on out when it is asked for. Nothing when the line was refused
// (status 2) or the help was shown (status 0, or 1 when it couldn't be written).
std::optional<TParsedLine> ParseCommandOrHelp(const TCommand& command, const std::vector<std::string>& args,
                                              std::ostream& out, std::ostream& err, int& status);

// ParseCommandOrHelp for a command that takes no operand: one given is refused (status 2).
std::optional<TParsedLine> ParseCommandWithoutOperands(const TCommand& command, const std::vector<std::string>& args,
                                                       std::ostream& out, std::ostream& err, int& status);

// The full help of a command.
std::string CommandHelp(const TCommand& command);
// "Usage: sonikor-cli rename [OPTIONS] PATH..."
std::string UsageLine(const TCommand& command);

}  // namespace sonikor::cli
