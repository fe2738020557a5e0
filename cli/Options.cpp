/*
 * Turns the parsed options of a command line into settings for one run, in two steps:
 * ReadOverrides checks and gathers them, ApplyOverrides lays them over settings loaded before. An
 * option that wasn't given stays empty in between, so the loaded value survives. A refusal returns
 * at once and leaves the overrides half filled: they are to be applied only after true.
 */
#include "cli/Options.h"

#include "cli/Messages.h"
#include "platform/AnsiText.h"
#include "platform/Ascii.h"

namespace sonikor::cli {

std::optional<unsigned> ParseJobs(std::string_view text)
{
    const auto value = platform::ShortDecimal(text, 4);
    // Both ends are allowed: 1 and 1024 pass, 0 and 1025 give nothing.
    if (!value || *value < 1 || *value > MostJobs) {
        return std::nullopt;
    }
    return value;
}

bool ReadOverrides(const TParsedLine& line, TOptionOverrides& overrides, std::ostream& err)
{
    overrides.Key = line.Value("key");
    if (line.Has("target") && line.Has("in-place")) {
        // One says "into DIR", the other "each in its own folder": neither may quietly win.
        err << Message(Tr("--in-place and --target exclude each other: give one of them")) << "\n";
        return false;
    }
    overrides.Target = line.Value("target");
    overrides.InPlace = line.Has("in-place");
    // Unlike the pairs around it, this one isn't refused when both are given: the name that Last
    // returns decides.
    if (const std::string_view recursive = line.Last({"recursive", "no-recursive"}); !recursive.empty()) {
        overrides.Recursive = recursive == "recursive";
    }
    if (line.Has("all-versions") && line.Has("only-v23")) {
        err << Message(Tr("--all-versions and --only-v23 can't be given together")) << "\n";
        return false;
    }
    if (line.Has("all-versions") || line.Has("only-v23")) {
        // One of the two was given and not both, so no --all-versions means --only-v23: a set
        // false, which differs from unset.
        overrides.AllVersions = line.Has("all-versions");
    }
    if (line.Has("formats") && line.Has("all-formats")) {
        err << Message(Tr("--formats and --all-formats can't be given together")) << "\n";
        return false;
    }
    if (line.Has("all-formats")) {
        overrides.Formats = TFileFormats::Every();
    }
    if (const auto text = line.Value("formats")) {
        std::string unknown;
        overrides.Formats = ParseFormats(*text, TUnknownFormat::Refused, &unknown);
        if (!overrides.Formats) {
            err << Message(Fill(Tr("--formats takes a list of formats ({1}), not '{2}'"), TFileFormats::Every().Text(),
                                unknown.empty() ? *text : unknown))
                << "\n";
            return false;
        }
    }
    if (const auto text = line.Value("codepage")) {
        overrides.CodePage = platform::ParseCodePage(*text);
        if (!overrides.CodePage) {
            err << Message(Fill(Tr("--codepage takes a code page such as 1250 ({1}), not '{2}'"), CodePageList, *text))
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
        // Both fields change together: TenSam loaded as true would otherwise stay on beside the
        // new Katalog.
        options.TenSam = false;
    }
    // Can only turn TenSam on: false means that the option wasn't given, not that it was switched
    // off.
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
    if (overrides.Formats) {
        options.Formaty = *overrides.Formats;
    }
}

bool CheckSummaryOption(const TParsedLine& line, std::ostream& err)
{
    if (line.Has("summary") && !line.Has("json")) {
        err << Message(Tr("--summary goes with --json: the text output ends with its summary on standard error"))
            << "\n";
        return false;
    }
    return true;
}

}  // namespace sonikor::cli
