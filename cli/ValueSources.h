#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "workflow/NameSuggestion.h"

// Where the suggestion took a name and its values from, as the probe shows it with --sources.
namespace sonikor::cli {

// How the run chose which ID3v2 versions' frames are read (TValueChoice::AllVersions): by
// --all-versions or --only-v23, or by WszystkieWersje of the settings file (1 without the line).
struct TVersionRule {
    bool ByOption = false;
    std::string Settings;  // the settings file's path
};

// What the name line adds for an ID3v2 tag of version 4 or 2, whose frames the rule reads or
// leaves unread: the rule and how it was chosen ("; its version 4 frames are read, as ...").
// Nothing for other tags, which both rules read alike.
std::string VersionRuleWords(const TValueChoice& choice, std::uint8_t version, const TVersionRule& rule);

// "  Values:" and a line per placeholder ("    %1 artist: frame TPE1"); nothing for a file that
// keeps its name, which the name line already says.
void WriteValueSources(std::ostream& out, const TValueChoice& choice);
// {"Name": "id3v2-tag", "Frames": "read", "Versions": "all-versions", "VersionsBy": "settings",
// "Artist": {"From": "frame", "Frame": "TPE1"}, ...}
std::string ValueSourcesJson(const TValueChoice& choice, const TVersionRule& rule);

}  // namespace sonikor::cli
