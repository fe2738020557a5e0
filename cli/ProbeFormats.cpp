/*
 * Writes what was read from a FLAC, Ogg or M4A file, either as indented text lines or as one JSON
 * object. Both ways take the common values from analysis.Read() and then switch on analysis.Format
 * to reach the fields of the reader that fits. The text shows those fields only after a successful
 * read, while the JSON carries them whatever the outcome. Mp3 shares the M4a cases, so the
 * switches cover the enumeration without a default. WriteFormatSummary chooses the name's sources
 * itself; FormatJsonLine takes them from its caller.
 */
#include "cli/ProbeFormats.h"

#include <array>
#include <string_view>

#include "cli/DisplayText.h"
#include "workflow/Json.h"

namespace sonikor::cli {
namespace {

// "10.000 s", or "unknown" without a length; in whole milliseconds, as no locale writes them.
std::string SecondsText(const TStreamInfo& stream)
{
    if (stream.TimeScale == 0) {
        return "unknown";
    }
    // The 0.5 makes the truncating cast round to the nearest millisecond. Rounding the whole count
    // before it is split lets a carry reach the seconds: 1.9996 s gives 1999.6 + 0.5 = 2000.1, cut
    // to 2000, and so "2.000 s".
    const auto milliseconds = static_cast<std::uint64_t>(LengthSeconds(stream) * 1000 + 0.5);
    std::string fraction = std::to_string(milliseconds % 1000);
    // A remainder is at most 999, so it has one to three digits and the subtraction can't wrap
    // around. 10005 ms leaves "5", which becomes "005" and then "10.005 s".
    fraction.insert(0, 3 - fraction.size(), '0');
    return std::to_string(milliseconds / 1000) + "." + fraction + " s";
}

const char* OggCodecName(TOggCodec codec)
{
    switch (codec) {
    case TOggCodec::Vorbis:
        return "Vorbis";
    case TOggCodec::Opus:
        return "Opus";
    case TOggCodec::None:
        break;
    }
    // The word for the text output; ReaderJson writes an empty string for None instead.
    return "none";
}

// What a file that is no stream of its format lacks.
const char* NoStreamWords(TFileFormat format)
{
    switch (format) {
    case TFileFormat::Flac:
        return "No FLAC stream (no \"fLaC\" marker, or no STREAMINFO block): everything below was reset";
    case TFileFormat::Ogg:
    case TFileFormat::Opus:
        return "No Ogg Vorbis or Opus stream (no identification header on the first page): everything below was "
               "reset";
    // These two leave the switch for the return below it, which also gives the function a result
    // on every path.
    case TFileFormat::M4a:
    case TFileFormat::Mp3:
        break;
    }
    return "No MP4 movie (no moov atom): everything below was reset";
}

// Names the tag that was looked for, for the line that says there is none.
const char* TagName(TFileFormat format) { return format == TFileFormat::M4a ? "MP4 tag (ilst)" : "Vorbis comment"; }

// The text values are quoted and written even when empty; the track is a number and stands bare.
void WriteTag(std::ostream& out, const TTagValues& tag)
{
    WriteValue(out, "Artist", tag.Artist);
    WriteValue(out, "Title", tag.Title);
    WriteValue(out, "Album", tag.Album);
    out << "    Track: " << tag.Track << "\n";
    WriteValue(out, "Year", tag.Year);
    WriteValue(out, "Genre", tag.Genre);
}

// Writes the reader's fields, then its tag. Each case leaves tag pointing into the analysis, so
// the values are written in one place after the switch. The pointer is used there without a test:
// a case for a new format has to set it.
void WriteStream(std::ostream& out, const TFileAnalysis& analysis)
{
    const TTagValues* tag = nullptr;
    switch (analysis.Format) {
    case TFileFormat::Flac: {
        const TFLACfile& flac = analysis.Flac;
        // int{...} has the stream write a number even where a field is a one-byte type, which it
        // would write as a character. The braces compile only if the conversion can't lose a
        // value.
        out << "  FLAC stream: " << flac.Stream.SampleRate << " Hz, " << int{flac.Stream.Channels} << " channels, "
            << int{flac.BitsPerSample} << " bits, " << flac.TotalSamples << " samples, " << SecondsText(flac.Stream)
            << "\n";
        out << "    Block sizes " << flac.MinBlockSize << " to " << flac.MaxBlockSize << " samples, frame sizes "
            << flac.MinFrameSize << " to " << flac.MaxFrameSize << " bytes; " << flac.MetadataBlocks
            << " metadata blocks";
        // The line is still open here, so that these words can join it; the line break follows in
        // either case.
        if (flac.ID3v2Size > 0) {
            out << " after an ID3v2 tag of " << flac.ID3v2Size << " bytes";
        }
        out << "\n";
        tag = &flac.Tag;
        // The vendor line doubles as the heading of the values that WriteTag adds below. Without a
        // tag, the ": none" line at the end takes its place.
        if (tag->Found) {
            out << "  Vorbis comment: vendor " << JsonString(flac.Vendor) << "\n";
        }
        break;
    }
    case TFileFormat::Ogg:
    case TFileFormat::Opus: {
        const TOggFile& ogg = analysis.Ogg;
        out << "  Ogg " << OggCodecName(ogg.Codec) << " stream: serial " << ogg.Serial << ", "
            << int{ogg.Stream.Channels} << " channels, ";
        // The two codecs have different identification headers, so each gets its own words. Opus
        // counts time at 48000 Hz whatever rate its input had, hence the reminder beside the input
        // rate.
        if (ogg.Codec == TOggCodec::Opus) {
            out << "version " << int{ogg.OpusVersion} << ", input " << ogg.InputSampleRate << " Hz, pre-skip "
                << ogg.PreSkip << " (the output is 48000 Hz)\n";
        } else {
            out << ogg.Stream.SampleRate << " Hz, version " << ogg.VorbisVersion << ", bit rates nominal "
                << ogg.NominalBitRate << ", maximum " << ogg.MaximumBitRate << ", minimum " << ogg.MinimumBitRate
                << " bit/s\n";
        }
        // A granule position counts samples in both codecs, so the raw value can be held against
        // the length after it; for Opus the pre-skip has to be taken off first.
        out << "    Header pages: " << ogg.HeaderPages << "; last granule position " << ogg.LastGranule << ": "
            << SecondsText(ogg.Stream) << "\n";
        tag = &ogg.Tag;
        if (tag->Found) {
            out << "  Vorbis comment: vendor " << JsonString(ogg.Vendor) << "\n";
        }
        break;
    }
    case TFileFormat::M4a:
    case TFileFormat::Mp3: {
        const TMP4File& mp4 = analysis.Mp4;
        out << "  MP4 file: brand " << JsonString(View(mp4.MajorBrand)) << ", sound track "
            << JsonString(View(mp4.Codec)) << " (object type " << int{mp4.ObjectType} << "), "
            << mp4.Stream.SampleRate << " Hz, " << int{mp4.Stream.Channels} << " channels\n";
        // Track and movie each count in units of their own, so the raw durations compare only
        // after division: 441000 at 44100 a second and 6000 at 600 a second are both 10 s.
        out << "    Length: mdhd " << mp4.TrackDuration << " at " << mp4.TrackTimeScale << " a second, mvhd "
            << mp4.MovieDuration << " at " << mp4.MovieTimeScale << ": " << SecondsText(mp4.Stream) << "\n";
        // Only whether ConstantBitRate is nonzero matters here; its value is in the "Stream"
        // object of the JSON.
        out << "    Decoder configuration: maximum " << mp4.MaximumBitRate << ", average " << mp4.AverageBitRate
            << " bit/s" << (mp4.Stream.ConstantBitRate != 0 ? " (a constant rate)" : "") << "\n";
        tag = &mp4.Tag;
        if (tag->Found) {
            out << "  MP4 tag (ilst):\n";
        }
        break;
    }
    }
    if (tag->Found) {
        WriteTag(out, *tag);
        // The numeric genre is an MP4 matter and is shown beside the text genre, not in place of
        // it. A code of 0 counts as none and gets no line, while the JSON writes it too.
        if (analysis.Format == TFileFormat::M4a && analysis.Mp4.GenreCode != 0) {
            out << "    gnre: " << analysis.Mp4.GenreCode << "\n";
        }
    } else {
        out << "  " << TagName(analysis.Format) << ": none\n";
    }
}

// Builds the object that FormatJsonLine embeds under ReaderKey's name. The cases don't look at the
// outcome, so a format has the same keys for every file.
std::string ReaderJson(const TFileAnalysis& analysis)
{
    std::string text;
    TJsonObject object(text);
    switch (analysis.Format) {
    case TFileFormat::Flac: {
        const TFLACfile& flac = analysis.Flac;
        object.Number("ID3v2Size", flac.ID3v2Size)
            .Unsigned("MinBlockSize", flac.MinBlockSize)
            .Unsigned("MaxBlockSize", flac.MaxBlockSize)
            .Unsigned("MinFrameSize", flac.MinFrameSize)
            .Unsigned("MaxFrameSize", flac.MaxFrameSize)
            .Unsigned("BitsPerSample", flac.BitsPerSample)
            .Unsigned("TotalSamples", flac.TotalSamples)
            .Unsigned("MetadataBlocks", flac.MetadataBlocks)
            .Text("Vendor", flac.Vendor);
        break;
    }
    case TFileFormat::Ogg:
    case TFileFormat::Opus: {
        const TOggFile& ogg = analysis.Ogg;
        // The fields of both codecs are written whichever one was found, so VorbisVersion is there
        // for an Opus stream too. Codec tells which of them apply.
        object.Text("Codec", ogg.Codec == TOggCodec::None ? "" : OggCodecName(ogg.Codec))
            .Unsigned("Serial", ogg.Serial)
            .Unsigned("VorbisVersion", ogg.VorbisVersion)
            .Number("MaximumBitRate", ogg.MaximumBitRate)
            .Number("NominalBitRate", ogg.NominalBitRate)
            .Number("MinimumBitRate", ogg.MinimumBitRate)
            .Unsigned("OpusVersion", ogg.OpusVersion)
            .Unsigned("PreSkip", ogg.PreSkip)
            .Unsigned("InputSampleRate", ogg.InputSampleRate)
            .Unsigned("HeaderPages", ogg.HeaderPages)
            .Number("LastGranule", ogg.LastGranule)
            .Text("Vendor", ogg.Vendor);
        break;
    }
    case TFileFormat::M4a:
    case TFileFormat::Mp3: {
        const TMP4File& mp4 = analysis.Mp4;
        object.Text("MajorBrand", View(mp4.MajorBrand))
            .Unsigned("MovieTimeScale", mp4.MovieTimeScale)
            .Unsigned("MovieDuration", mp4.MovieDuration)
            .Unsigned("TrackTimeScale", mp4.TrackTimeScale)
            .Unsigned("TrackDuration", mp4.TrackDuration)
            .Text("Codec", View(mp4.Codec))
            .Unsigned("ObjectType", mp4.ObjectType)
            .Unsigned("MaximumBitRate", mp4.MaximumBitRate)
            .Unsigned("AverageBitRate", mp4.AverageBitRate)
            .Number("MediaDataBytes", mp4.MediaDataBytes)
            .Unsigned("GenreCode", mp4.GenreCode);
        break;
    }
    }
    // The object writes into text, so it has to be closed before the string is returned.
    object.End();
    return text;
}

// The cases have to be grouped as in ReaderJson: a format moved in one switch only would put one
// reader's fields under another's name.
const char* ReaderKey(TFileFormat format)
{
    switch (format) {
    case TFileFormat::Flac:
        return "Flac";
    case TFileFormat::Ogg:
    case TFileFormat::Opus:
        return "Ogg";
    case TFileFormat::M4a:
    case TFileFormat::Mp3:
        break;
    }
    return "Mp4";
}

}  // namespace

void WriteValue(std::ostream& out, const char* name, std::string_view value)
{
    // The quotes make the ends of a value visible, such as a trailing blank, and show an empty one
    // as "".
    out << "    " << name << ": " << JsonString(value) << "\n";
}

std::string FormatNameWords(const TValueChoice& choice, TFileFormat format)
{
    // The format matters only for NoStream; the other words depend on the source alone.
    switch (choice.Name) {
    case TNameSource::FileUnreadable:
        return "file can't be read: it keeps its name";
    case TNameSource::NoTag:
        return "no tag found: it keeps its name";
    case TNameSource::NoStream:
        return std::string("no ") + (format == TFileFormat::Flac ? "FLAC stream"
                                     : format == TFileFormat::M4a ? "MP4 movie"
                                                                  : "Ogg Vorbis or Opus stream") +
               " found: tags ignored, it keeps its name";
    case TNameSource::VorbisComment:
        return "from the Vorbis comment (empty values become defaults)";
    case TNameSource::Mp4Tag:
        return "from the MP4 tag (empty values become defaults)";
    // The empty result lets a caller tell that it has to find the words for these itself.
    case TNameSource::ID3v2Tag:
    case TNameSource::ID3v1Tag:
    case TNameSource::NoAudioFrame:
        break;
    }
    return {};
}

void WriteFormatSummary(std::ostream& out, const std::string& path, const TFileAnalysis& analysis, bool withSources)
{
    // The analysis must hold a format's read: the pointer is followed without a test.
    const TFormatRead& read = *analysis.Read();
    out << ShownPath(path) << "\n";
    if (read.Outcome == TReadOutcome::FileUnreadable) {
        out << "  File can't be read (missing, not a regular file, or a read failed)\n";
    } else if (read.Outcome == TReadOutcome::NoStream) {
        out << "  " << NoStreamWords(analysis.Format) << "\n";
    } else {
        out << "  File length: " << read.Stream.FileSize << " bytes\n";
    }
    // The fields of the reader and the audio size mean something only after a successful read. The
    // bit rate and the name below are written for each outcome, as an unreadable file has a name
    // line too.
    if (read.Outcome == TReadOutcome::Read) {
        WriteStream(out, analysis);
        out << "  Audio data: " << read.Stream.AudioBytes << " bytes\n";
    }
    out << "  Average bit rate: " << BitRateValue(read.Stream) << "\n";
    // Chosen once, so that the name line and the list of sources can't disagree.
    const TValueChoice choice = ChooseSources(analysis);
    out << "  Name: " << FormatNameWords(choice, analysis.Format) << "\n";
    if (withSources) {
        WriteValueSources(out, choice);
    }
}

std::string FormatJsonLine(const std::string& path, bool result, const TFileAnalysis& analysis,
                           const TValueChoice* sources, const TVersionRule& rule)
{
    const TFormatRead& read = *analysis.Read();
    const TStreamInfo& stream = read.Stream;
    const TTagValues& tag = read.Tag;
    // The inner objects are finished as strings of their own and then go in through Raw, which
    // takes them as JSON; Text would make quoted strings of them.
    std::string streamText;
    TJsonObject(streamText)
        .Bool("Found", stream.Found)
        .Unsigned("SampleRate", stream.SampleRate)
        .Unsigned("Channels", stream.Channels)
        .Unsigned("Duration", stream.Duration)
        .Unsigned("TimeScale", stream.TimeScale)
        .Number("AudioBytes", stream.AudioBytes)
        .Unsigned("ConstantBitRate", stream.ConstantBitRate)
        .End();
    std::string tagText;
    TJsonObject(tagText)
        .Bool("Found", tag.Found)
        .Text("Artist", tag.Artist)
        .Text("Title", tag.Title)
        .Text("Album", tag.Album)
        .Unsigned("Track", tag.Track)
        .Text("Year", tag.Year)
        .Text("Genre", tag.Genre)
        .End();
    std::string line;
    TJsonObject object(line);
    // The bit rate goes in twice: as a number to reckon with, and as the words that the text
    // output shows.
    object.Text("Path", path)
        .Bool("Result", result)
        .Text("Format", FormatName(analysis.Format))
        .Number("FileLength", stream.FileSize)
        .Number("AverageBitRate", AverageBitRate(stream))
        .Text("BitRate", BitRateValue(stream))
        .Raw("Stream", streamText)
        .Raw("Tag", tagText)
        .Raw(ReaderKey(analysis.Format), ReaderJson(analysis));
    // A null pointer leaves the key out altogether, and the rule is then not used.
    if (sources) {
        object.Raw("Sources", ValueSourcesJson(*sources, rule));
    }
    object.End();
    return line;
}

}  // namespace sonikor::cli
