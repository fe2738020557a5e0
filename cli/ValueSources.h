#pragma once

#include <ostream>
#include <string>

#include "workflow/NameSuggestion.h"

// Where the suggestion took a name and its values from, as the probe shows it with --sources.
namespace sonikor::cli {

// "  Values:" and a line per placeholder ("    %1 artist: frame TPE1"); nothing for a file that
// keeps its name, which the name line already says.
void WriteValueSources(std::ostream& out, const TValueChoice& choice);
// {"Name": "id3v2-tag", "Frames": "read", "Artist": {"From": "frame", "Frame": "TPE1"}, ...}
std::string ValueSourcesJson(const TValueChoice& choice);

}  // namespace sonikor::cli
