#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/CodePageTexts.h"
#include "cli/CommandLine.h"
#include "settings/RenameOptions.h"

// What the commands share: their exit statuses and the options that change the settings of one run.
namespace sonikor::cli {

inline constexpr int StatusDone = 0;
inline constexpr int StatusRowsStayed = 1;
inline constexpr int StatusRefused = 2;
// The output's reader went away (`| head -1`) where nothing was at stake: the program ends as a
// filter killed by SIGPIPE does, which a shell reports as this status.
inline constexpr int StatusReaderGone = 128 + 13;

inline constexpr unsigned MostJobs = 1024;

// A whole number from 1 to MostJobs, digits only.
std::optional<unsigned> ParseJobs(std::string_view text);

// The settings that the command line sets for one run, over those of the settings file.
struct TOptionOverrides {
    std::optional<std::string> Key;     // --key: Klucz
    std::optional<std::string> Target;  // --target: Katalog, with TenSam off
    bool InPlace = false;               // --in-place (never with --target): TenSam
    std::optional<bool> Recursive;      // --recursive / --no-recursive: Podkatalogi
    std::optional<bool> AllVersions;    // --all-versions (on) or --only-v23 (off): WszystkieWersje
    std::optional<unsigned> CodePage;   // --codepage: StronaKodowa
    std::optional<TFileFormats> Formats;  // --formats or --all-formats: Formaty
};

// The two options of the formats a run lists and reads, in every command that reads files.
inline constexpr TOption FormatsOption{
    "formats", 0, "LIST",
    "list and read the files of these formats: mp3, flac,\nogg, opus, m4a, separated by blanks or commas\n(Formaty; mp3 alone by default)"};
inline constexpr TOption AllFormatsOption{"all-formats", 0, {}, "list and read the files of all five formats"};

// Reads the overrides of the options the command takes (the others are never given); false with
// a message on err when a value is refused, or --target and --in-place are both given.
bool ReadOverrides(const TParsedLine& line, TOptionOverrides& overrides, std::ostream& err);
void ApplyOverrides(const TOptionOverrides& overrides, TRenameOptions& options);

// --summary (of rename and undo) adds a JSON object: without --json it is refused with a message,
// false, as the text output ends with its summary on standard error anyway.
bool CheckSummaryOption(const TParsedLine& line, std::ostream& err);

}  // namespace sonikor::cli
