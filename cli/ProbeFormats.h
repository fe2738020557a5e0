#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "cli/ValueSources.h"
#include "workflow/FileAnalysis.h"
#include "workflow/NameSuggestion.h"

// What the probe shows of a FLAC, Ogg or M4A file: its reader's fields, the values of its tag and
// how the name is made of them. An MP3 file is shown as it always was (ProbeCommand.cpp).
namespace sonikor::cli {

// "    Name: \"value\"": a text value as the probe writes every one.
void WriteValue(std::ostream& out, const char* name, std::string_view value);

// The name line's words for the names that every format has (a file unreadable or without a tag)
// and those of the formats beyond MP3; empty for the names of the MP3 tags.
std::string FormatNameWords(const TValueChoice& choice, TFileFormat format);

// The file's lines, as the text output shows them.
void WriteFormatSummary(std::ostream& out, const std::string& path, const TFileAnalysis& analysis, bool withSources);
// Its JSON object: Path, Result, Format, FileLength, AverageBitRate, BitRate, Stream, Tag, the
// reader's own fields under its format's name (Flac, Ogg, Mp4), and Sources when given.
std::string FormatJsonLine(const std::string& path, bool result, const TFileAnalysis& analysis,
                           const TValueChoice* sources, const TVersionRule& rule);

}  // namespace sonikor::cli
