#include "cli/Options.h"

#include "cli/Messages.h"
#include "platform/Ascii.h"
#include "platform/AnsiText.h"

namespace sonikor::cli {

namespace {

// Digits only, at most four of them.
std::optional<unsigned> SmallNumber(std::string_view text)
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
    return value;
}

}  // namespace

std::optional<unsigned> ParseJobs(std::string_view text)
{
    const auto value = SmallNumber(text);
    if (!value || *value < 1 || *value > MostJobs) {
        return std::nullopt;
    }
    return value;
}

std::optional<unsigned> ParseCodePage(std::string_view text)
{
    for (const std::string_view prefix : {"windows-", "cp"}) {
        if (text.size() > prefix.size() && platform::EqualsAsciiIgnoreCase(text.substr(0, prefix.size()), prefix)) {
            text.remove_prefix(prefix.size());
            break;
        }
    }
    const auto value = SmallNumber(text);
    if (!value || !platform::IsAnsiCodePage(*value)) {
        return std::nullopt;
    }
    return value;
}

bool ReadCodePage(const TParsedLine& line, std::ostream& err)
{
    if (const auto text = line.Value("codepage")) {
        const auto codePage = ParseCodePage(*text);
        if (!codePage) {
            err << Message("--codepage takes a code page such as 1250 (874, 932, 936, 949, 950, 1250 to 1258), not '" +
                           *text + "'")
                << "\n";
            return false;
        }
        platform::UseAnsiCodePage(*codePage);
    }
    return true;
}

bool ReadOverrides(const TParsedLine& line, TOptionOverrides& overrides, std::ostream& err)
{
    overrides.Key = line.Value("key");
    const std::string_view place = line.Last({"target", "in-place"});
    if (place == "target") {
        overrides.Target = line.Value("target");
    }
    overrides.InPlace = place == "in-place";
    if (const std::string_view recursive = line.Last({"recursive", "no-recursive"}); !recursive.empty()) {
        overrides.Recursive = recursive == "recursive";
    }
    overrides.AllVersions = line.Has("all-versions");
    return ReadCodePage(line, err);
}

void ApplyOverrides(const TOptionOverrides& overrides, TRenameOptions& options)
{
    if (overrides.Key) {
        options.Klucz = *overrides.Key;
    }
    if (overrides.Target) {
        options.Katalog = *overrides.Target;
        options.TenSam = false;
    }
    if (overrides.InPlace) {
        options.TenSam = true;
    }
    if (overrides.Recursive) {
        options.Podkatalogi = *overrides.Recursive;
    }
    if (overrides.AllVersions) {
        options.WszystkieWersje = true;
    }
}

}  // namespace sonikor::cli
