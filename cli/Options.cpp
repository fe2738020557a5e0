#include "cli/Options.h"

#include "cli/Messages.h"
#include "platform/AnsiText.h"
#include "platform/Ascii.h"

namespace sonikor::cli {

std::optional<unsigned> ParseJobs(std::string_view text)
{
    const auto value = platform::ShortDecimal(text, 4);
    if (!value || *value < 1 || *value > MostJobs) {
        return std::nullopt;
    }
    return value;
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
    if (line.Has("all-versions") && line.Has("only-v23")) {
        err << Message("--all-versions and --only-v23 can't be given together") << "\n";
        return false;
    }
    if (line.Has("all-versions") || line.Has("only-v23")) {
        overrides.AllVersions = line.Has("all-versions");
    }
    if (const auto text = line.Value("codepage")) {
        overrides.CodePage = platform::ParseCodePage(*text);
        if (!overrides.CodePage) {
            err << Message(std::string("--codepage takes a code page such as 1250 (") + CodePageList + "), not '" +
                           *text + "'")
                << "\n";
            return false;
        }
    }
    return true;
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
        options.WszystkieWersje = *overrides.AllVersions;
    }
    if (overrides.CodePage) {
        options.StronaKodowa = *overrides.CodePage;
    }
}

}  // namespace sonikor::cli
