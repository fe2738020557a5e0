/*
 * Shows what the analysis of each file found and where the values of its suggested name come from,
 * as text or as one JSON object per line. RunProbeWithSettings loads the settings, lays the
 * command line's options over them and takes the files one after another through a single analysis
 * object, whose results are written out before the next file replaces them. MP3 files are shown by
 * JsonLine or WriteSummary, the other formats by writers of their own. An unreadable file is shown
 * like the others; what it can change is the exit status.
 */
#include <array>
#include <ostream>
#include <string>
#include <string_view>

#include "audio/ID3v1.h"
#include "audio/MPEGaudio.h"
#include "cli/Commands.h"
#include "cli/CommandLine.h"
#include "cli/DisplayText.h"
#include "cli/LineOutput.h"
#include "cli/Messages.h"
#include "cli/Options.h"
#include "cli/ProbeFormats.h"
#include "cli/ValueSources.h"
#include "platform/FileInfo.h"
#include "platform/Path.h"
#include "settings/SettingsFile.h"
#include "workflow/Json.h"
#include "workflow/NameSuggestion.h"

namespace sonikor::cli {
namespace {

// ReadOverrides also asks for options that aren't listed here, such as target and recursive. They
// stay unset, so the command line of a probe can change the version rule, the code page and the
// formats, and no other setting.
constexpr TOption ProbeOptions[] = {
    {"all-versions", 0, {}, "read the frames of ID3v2.4 and ID3v2.2 tags, as\nWszystkieWersje=1 (the default) does"},
    {"only-v23", 0, {}, "read the frames of ID3v2.3 tags only, as\nWszystkieWersje=0 does"},
    {"codepage", 0, "CP", CodePageHelp},
    FormatsOption,
    AllFormatsOption,
    {"json", 0, {}, "one JSON object per file and line"},
    {"sources", 0, {}, "say where each value of the name comes from: a frame, the\nID3v1 tag, the audio, or the default and why"},
};

// The exit statuses in this text repeat the constants of Options.h and have to change with them:
// 141 is StatusReaderGone, 128 + 13.
const TCommand ProbeCommand{
    "probe", "FILE...",
    "Shows what the tag readers and the audio analyser find in each file, and why a\n"
    "file would keep its name.\n"
    "\n"
    "The tags are read as suggest reads them without --settings: by WszystkieWersje\n"
    "of the program's Sonikor.ini (1 when it has no such line), unless --all-versions\n"
    "or --only-v23 is given; a FILE of a format that Formaty or --formats lists\n"
    "(flac, ogg, opus, m4a) by its format's reader, any other as an MP3 file. Where the rule leaves an ID3v2.4 or ID3v2.2 tag unread\n"
    "(its values are the defaults), what its frames give with --all-versions is\n"
    "shown beside it; the name line says which rule was used and how it was chosen.\n"
    "With --sources each value of the name is shown with where it comes from.",
    ProbeOptions,
    "Exit status:\n"
    "  0    every file was shown\n"
    "  1    a FILE is missing, is not a regular file or can't be read (a message names\n"
    "       it; it is shown so, the others as always), or the output could not be\n"
    "       written\n"
    "  2    the command line was refused\n"
    "  141  the reader of the output went away (| head): ended quietly\n"};

// The seven values of an ID3v2 tag, in the reader's order.
void AddValues(TJsonObject& object, const TID3v2& tag)
{
    // Used for the tag as the rule read it and for the second reading with all versions, so that
    // both objects have the same keys in the same order and can be compared.
    object.Text("Title", tag.Title)
        .Text("Artist", tag.Artist)
        .Text("Album", tag.Album)
        .Number("Track", tag.Track)
        .Text("Year", tag.Year)
        .Text("Genre", tag.Genre)
        .Text("Comment", tag.Comment);
}

// sources: the value choice's, when asked for.
std::string JsonLine(const std::string& path, bool result, const TMPEGaudio& audio, const TID3v2* allVersions,
                     const TValueChoice* sources, const TVersionRule& rule)
{
    const TID3v1& v1 = audio.ID3v1Tag;
    const TID3v2& v2 = audio.ID3v2Tag;
    const TFrameInfo& frame = audio.FirstFrame;
    const TVbrInfo& vbr = audio.VbrHeader;

    // The nested objects are built first, each in a string of its own and closed with End, because
    // Raw puts their text into the outer object as it stands.
    std::string v1Text;
    TJsonObject(v1Text)
        .Bool("Found", v1.Found)
        .Number("Version", v1.Version)
        .Text("Title", v1.Title)
        .Text("Artist", v1.Artist)
        .Text("Album", v1.Album)
        .Text("Year", v1.Year)
        .Text("Comment", v1.Comment)
        .Number("Track", v1.Track)
        .Number("GenreCode", v1.GenreCode)
        .Text("GenreName", v1.GenreName())
        .End();
    std::string v2Text;
    TJsonObject v2Object(v2Text);
    v2Object.Bool("Found", v2.Found).Number("Version", v2.Version).Number("TagSize", v2.TagSize);
    AddValues(v2Object, v2);
    // The second reading goes inside the ID3v2 object, beside the values it is to be compared
    // with. With a null pointer the key is left out altogether, not written as an empty object.
    if (allVersions) {
        std::string allText;
        TJsonObject allObject(allText);
        AddValues(allObject, *allVersions);
        allObject.End();
        v2Object.Raw("WithAllVersions", allText);
    }
    v2Object.End();
    std::string frameText;
    TJsonObject(frameText)
        .Bool("Found", frame.Found)
        .Number("Position", frame.Position)
        .Number("Size", frame.Size)
        .Bool("ZeroAfterHeader", frame.ZeroAfterHeader)
        .Hex("HeaderBytes", View(frame.HeaderBytes))
        .Number("VersionCode", frame.VersionCode)
        .Number("LayerCode", frame.LayerCode)
        .Bool("HasCrc", frame.HasCrc)
        .Number("BitRateIndex", frame.BitRateIndex)
        .Number("SampleRateIndex", frame.SampleRateIndex)
        .Bool("Padded", frame.Padded)
        .Bool("PrivateFlag", frame.PrivateFlag)
        .Number("ChannelMode", frame.ChannelMode)
        .Number("ModeExtension", frame.ModeExtension)
        .Bool("CopyrightFlag", frame.CopyrightFlag)
        .Bool("OriginalFlag", frame.OriginalFlag)
        .Number("EmphasisCode", frame.EmphasisCode)
        .End();
    std::string vbrText;
    TJsonObject(vbrText)
        .Bool("Found", vbr.Found)
        .Hex("Signature", View(vbr.Signature))
        .Number("FrameCount", vbr.FrameCount)
        .Number("ByteCount", vbr.ByteCount)
        .Number("Quality", vbr.Quality)
        .Hex("EncoderText", View(vbr.EncoderText))
        .End();

    std::string line;
    TJsonObject object(line);
    object.Text("Path", path)
        .Bool("Result", result)
        .Number("FileLength", audio.FileLength)
        .Number("AverageBitRate", audio.AverageBitRate())
        .Raw("ID3v1Tag", v1Text)
        .Raw("ID3v2Tag", v2Text)
        .Raw("FirstFrame", frameText)
        .Raw("VbrHeader", vbrText);
    // Null unless --sources was given: the line then has no Sources key.
    if (sources) {
        object.Raw("Sources", ValueSourcesJson(*sources, rule));
    }
    object.End();
    return line;
}

// The index is the two-bit version field of an MPEG frame header, so the names stand in the
// header's order and mustn't be sorted: 0 is MPEG 2.5 and 3 is MPEG 1. A code above 3 gives a
// question mark instead of reading past the table.
const char* VersionName(std::uint8_t code)
{
    constexpr std::array<const char*, 4> names{"MPEG 2.5", "reserved version", "MPEG 2", "MPEG 1"};
    return code < names.size() ? names[code] : "?";
}

// The header counts the layers backwards: code 1 is Layer III, code 3 is Layer I, and 0 is
// reserved.
const char* LayerName(std::uint8_t code)
{
    constexpr std::array<const char*, 4> names{"reserved layer", "Layer III", "Layer II", "Layer I"};
    return code < names.size() ? names[code] : "?";
}

// Here all four codes have a meaning, with no reserved one among them; 3 is mono.
const char* ChannelModeName(std::uint8_t code)
{
    constexpr std::array<const char*, 4> names{"stereo", "joint stereo", "dual channel", "mono"};
    return code < names.size() ? names[code] : "?";
}

// What the name suggestion made of this analysis, in the words a user needs.
std::string NameSource(const TValueChoice& choice, const TID3v2& v2, const TVersionRule& rule)
{
    // Every case but the ID3v2 tag settles the answer and returns. For that tag a second question
    // is left, whether its frames were read, which the next switch answers.
    switch (choice.Name) {
    case TNameSource::FileUnreadable:
        return "file can't be read: it keeps its name";
    case TNameSource::NoAudioFrame:
        return "no MPEG audio frame found: tags ignored, it keeps its name";
    case TNameSource::NoTag:
        return "no tag found: it keeps its name";
    case TNameSource::ID3v1Tag:
        return "from the ID3v1 tag (empty values become defaults)";
    case TNameSource::VorbisComment:
    case TNameSource::Mp4Tag:
    case TNameSource::NoStream:
        return FormatNameWords(choice, TFileFormat::Mp3);  // not of an MP3 file
    case TNameSource::ID3v2Tag:
        break;
    }
    switch (choice.Frames) {
    case TFramesRead::Read:
        break;
    case TFramesRead::TagLargerThanFile:
        return "ID3v2 tag is larger than the file: its frames are not read, every value is a default";
    // Either way the tag was found and its frames were left unread. Such a tag still counts as the
    // source of the name, so the values are defaults even when the file has an ID3v1 tag too; the
    // words added at the end tell which rule led to this.
    case TFramesRead::NotRequested:
    case TFramesRead::VersionNotRead:
        return "ID3v2 tag is version " + std::to_string(v2.Version) +
               ": its frames are not read, every value is a default (the ID3v1 tag is not used)" +
               VersionRuleWords(choice, v2.Version, rule);
    }
    return "from the ID3v2 tag (empty values become defaults)" + VersionRuleWords(choice, v2.Version, rule);
}

void WriteValues(std::ostream& out, const TID3v2& tag)
{
    WriteValue(out, "Title", tag.Title);
    WriteValue(out, "Artist", tag.Artist);
    WriteValue(out, "Album", tag.Album);
    // The conversion to int makes a byte-sized number print as digits: a stream would write an
    // unsigned char of 65 as the letter A.
    out << "    Track: " << int{tag.Track} << "\n";
    WriteValue(out, "Year", tag.Year);
    WriteValue(out, "Genre", tag.Genre);
    WriteValue(out, "Comment", tag.Comment);
}

// Writes the text form of one MP3 file in a fixed order. A part that wasn't found still gets its
// line with "none", also after a failed analysis, so the parts of two files can be compared line
// by line.
void WriteSummary(std::ostream& out, const std::string& path, const TMPEGaudio& audio, const TID3v2* allVersions,
                  const TVersionRule& rule, bool withSources)
{
    out << ShownPath(path) << "\n";
    if (audio.Outcome == TAnalysisOutcome::FileUnreadable) {
        out << "  File can't be read (missing, not a regular file, shorter than 128 bytes, or a read failed)\n";
    } else if (audio.Outcome == TAnalysisOutcome::NoAudioFrame) {
        out << "  No MPEG audio frame in the searched blocks: everything below was reset\n";
    } else {
        out << "  File length: " << audio.FileLength << " bytes\n";
    }

    const TID3v1& v1 = audio.ID3v1Tag;
    if (v1.Found) {
        out << "  ID3v1 tag: version " << int{v1.Version} << "\n";
        WriteValue(out, "Title", v1.Title);
        WriteValue(out, "Artist", v1.Artist);
        WriteValue(out, "Album", v1.Album);
        WriteValue(out, "Year", v1.Year);
        WriteValue(out, "Comment", v1.Comment);
        out << "    Track: " << int{v1.Track} << "\n";
        out << "    Genre: " << int{v1.GenreCode} << " " << JsonString(v1.GenreName()) << "\n";
    } else {
        out << "  ID3v1 tag: none\n";
    }

    const TID3v2& v2 = audio.ID3v2Tag;
    if (v2.Found) {
        out << "  ID3v2 tag: version " << int{v2.Version} << ", " << v2.TagSize << " bytes\n";
        WriteValues(out, v2);
        // Set only when the version rule left the frames unread and a second reading got them: the
        // first values are then defaults, and these show what the option would change.
        if (allVersions) {
            out << "  With --all-versions (WszystkieWersje=1) its frames give:\n";
            WriteValues(out, *allVersions);
        }
    } else {
        out << "  ID3v2 tag: none\n";
    }

    const TFrameInfo& frame = audio.FirstFrame;
    if (frame.Found) {
        out << "  First frame: " << VersionName(frame.VersionCode) << " " << LayerName(frame.LayerCode) << ", "
            << BitRate(frame) << " kbit/s, " << SampleRate(frame) << " Hz, " << ChannelModeName(frame.ChannelMode)
            << ", at " << frame.Position << " in the searched block, " << frame.Size << " bytes"
            << (frame.HasCrc ? ", with CRC" : "") << (frame.Padded ? ", padded" : "") << ", header "
            << JsonHex(View(frame.HeaderBytes)) << "\n";
    } else {
        out << "  First frame: none\n";
    }

    const TVbrInfo& vbr = audio.VbrHeader;
    if (vbr.Found) {
        out << "  VBR header: " << View(vbr.Signature) << ", " << vbr.FrameCount << " frames, " << vbr.ByteCount
            << " bytes, quality " << int{vbr.Quality};
        // The encoder text is shown for this signature alone; the JSON form gives its bytes for
        // any signature.
        if (View(vbr.Signature) == "Xing") {
            out << ", encoder " << JsonString(View(vbr.EncoderText));
        }
        out << "\n";
    } else {
        out << "  VBR header: none\n";
    }
    out << "  Average bit rate: " << BitRateValue(audio) << "\n";
    // Needed for the name line even without --sources, which only adds the list of the single
    // values after it.
    const TValueChoice choice = ChooseSources(audio);
    out << "  Name: " << NameSource(choice, v2, rule) << "\n";
    if (withSources) {
        WriteValueSources(out, choice);
    }
}

// A file the analyser couldn't read: the message says why, and false; but true for a readable
// regular file too short to hold even an ID3v1 tag, where nothing went wrong.
bool ReportUnreadable(const std::string& path, std::ostream& err)
{
    // The path is looked up after the analysis has failed, so the message tells the state of the
    // file at this moment, which may have changed since the reading.
    const platform::EntryInfo entry = platform::LookUpTarget(path);
    const char* why = nullptr;
    // Each case that doesn't return has to set a text with {1} for the path, as the message is
    // built from it after the switch; a new entry type needs its own case.
    switch (entry.Type) {
    case platform::EntryType::Missing:
        why = Tr("{1}: no such file");
        break;
    case platform::EntryType::Folder:
        why = Tr("{1}: is a folder, not a file");
        break;
    case platform::EntryType::File:
        // An ID3v1 tag takes 128 bytes. A readable file of 100 bytes is therefore no error: no
        // message, and the exit status stays as it was. One of 128 bytes or more that still failed
        // is reported.
        if (entry.Size < ID3v1BlockSize && platform::MayRead(path)) {
            return true;
        }
        why = Tr("{1}: can't be read");
        break;
    case platform::EntryType::Unreachable:
        why = Tr("{1}: can't be reached (a folder on the way may not be searched)");
        break;
    case platform::EntryType::Link:
    case platform::EntryType::Other:
        why = Tr("{1}: is not a regular file");
        break;
    }
    err << Message(Fill(why, ShownPath(path))) << "\n";
    return false;
}

}  // namespace

int RunProbe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // Adds only the path of the program's own settings; the function it calls takes any other
    // settings file as well.
    return RunProbeWithSettings(args, out, err, SettingsFilePath());
}

int RunProbeWithSettings(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                         const std::string& settingsPath)
{
    int status = 2;
    const auto line = ParseCommandOrHelp(ProbeCommand, args, out, err, status);
    // Without a parsed line the run ends here, with the status that the parser left; 2 stands
    // unless it was changed.
    if (!line) {
        return status;
    }
    TOptionOverrides overrides;
    if (!ReadOverrides(*line, overrides, err)) {
        return 2;
    }
    // The settings file only read, as suggest reads it, with the options of the command line over
    // it: the probe reads a file as the suggestion does.
    TRenameOptions options;
    // Loading comes first and the overrides second: the other way round the file's values would
    // replace those given on the command line.
    LoadOptions(settingsPath, options);
    ApplyOverrides(overrides, options);
    // The first field is true for --all-versions and --only-v23 alike: it says that the command
    // line chose the rule, not which rule it chose.
    const TVersionRule rule{overrides.AllVersions.has_value(), settingsPath};
    const bool json = line->Has("json");
    const bool allVersions = options.WszystkieWersje;
    const bool withSources = line->Has("sources");
    const std::vector<std::string>& files = line->Operands;
    // Comes after the options are read, so a refused option is reported before a missing FILE.
    if (files.empty()) {
        err << Message(Tr("no FILE given")) << "\n" << UsageLine(ProbeCommand) << "\n";
        return 2;
    }

    TFileAnalysis analysis;
    analysis.SetTagRules(allVersions, options.StronaKodowa);
    // A reference into the analysis, not a copy: what it shows changes with each Analyze of an MP3
    // file, so everything has to be written out within the same turn of the loop.
    const TMPEGaudio& audio = analysis.Mpeg;
    // A tag whose frames the option would read, read once more with it.
    TID3v2 withAllVersions;
    withAllVersions.AllVersions = true;
    // The same code page as in the main analysis, so that a difference between the two sets of
    // values comes from the version rule and not from the decoding of the text.
    withAllVersions.CodePage = options.StronaKodowa;
    bool allRead = true;
    // Ends early once the output has failed, as no later file could be shown; the test after the
    // loop then chooses the status.
    for (std::size_t i = 0; i < files.size() && out; ++i) {
        // A name of no listed format falls back to MP3: with mp3 alone in Formaty, a.flac goes to
        // the MP3 reader.
        const TFileFormat format = options.Formaty.OfName(platform::NamePart(files[i])).value_or(TFileFormat::Mp3);
        const bool result = analysis.Analyze(files[i], format);
        // The outcome lies in a different place for each kind: in Mpeg for an MP3 file, in the
        // result of Read for the other formats.
        const bool unreadable = format == TFileFormat::Mp3 ? audio.Outcome == TAnalysisOutcome::FileUnreadable
                                                           : analysis.Read()->Outcome == TReadOutcome::FileUnreadable;
        // The file isn't skipped after the message but shown below like any other. A file that is
        // merely too short returns true here and leaves allRead alone.
        if (unreadable && !ReportUnreadable(files[i], err)) {
            allRead = false;
        }
        if (format != TFileFormat::Mp3) {
            if (json) {
                // Held in a variable because the writer gets a pointer to it; without --sources it
                // stays empty and null is passed, which saves the choice.
                const TValueChoice sources = withSources ? ChooseSources(analysis) : TValueChoice{};
                out << FormatJsonLine(files[i], result, analysis, withSources ? &sources : nullptr, rule) << "\n";
            } else {
                out << (i > 0 ? "\n" : "");
                WriteFormatSummary(out, files[i], analysis, withSources);
            }
            continue;
        }
        const TID3v2& v2 = audio.ID3v2Tag;
        // The order of the tests counts: ReadTag reads the file once more, so it comes last and
        // runs only for an ID3v2 tag whose frames the rule left out. When that reading fails,
        // nothing is shown beside the tag.
        const bool showOption = v2.Found && v2.Frames == TFramesRead::NotRequested && withAllVersions.ReadTag(files[i]);
        const TID3v2* other = showOption ? &withAllVersions : nullptr;
        if (json) {
            const TValueChoice sources = withSources ? ChooseSources(audio) : TValueChoice{};
            out << JsonLine(files[i], result, audio, other, withSources ? &sources : nullptr, rule) << "\n";
        } else {
            // The blank line stands between two files, not after each: three files give two blank
            // lines. The JSON form has none, as each line there is one object.
            if (i > 0) {
                out << "\n";
            }
            WriteSummary(out, files[i], audio, other, rule, withSources);
        }
    }
    // Flushed before the test, because a write that was only buffered may fail just now.
    out.flush();
    // A failed output goes before unreadable files: the status is then that of OutputFailed,
    // whatever allRead says.
    if (!out) {
        return OutputFailed(err);
    }
    return allRead ? StatusDone : StatusRowsStayed;
}

}  // namespace sonikor::cli
