#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/MPEGaudio.h"
#include "settings/RenameOptions.h"
#include "workflow/Feedback.h"
#include "workflow/FileAnalysis.h"
#include "workflow/FileList.h"

namespace sonikor {

inline constexpr std::size_t PlaceholderCount = 7;
// Values for "%1".."%7" in that order: artist, title, album, track, year, genre, bit rate.
using TPlaceholderValues = std::array<std::string, PlaceholderCount>;

// Replaces "%1".."%7" step by step in table order; each step scans left to right, doesn't
// rescan what it put in, and a value holding a zero byte cuts the result at that byte.
std::string FillKey(std::string_view key, const TPlaceholderValues& values);
// A key read once for the names of a whole run: Fill(values) gives FillKey(key, values), in the
// common case (no "%%" in the key, no '%' or zero byte in a value) in one pass over the key's
// parts.
class TKeyPattern {
public:
    explicit TKeyPattern(std::string key);
    std::string Fill(const TPlaceholderValues& values) const;

private:
    // The key's text from From, Length bytes, then values[Value] (none for PlaceholderCount).
    struct Part {
        std::size_t From;
        std::size_t Length;
        std::size_t Value;
    };
    std::string key;
    std::vector<Part> parts;  // empty when filled step by step
    std::size_t literalSize = 0;
    bool stepByStep = false;
};
// A tag value never names a folder or holds a control character: "\", "/" and the control
// characters 0x01-0x1F and 0x7F become "_", and so does each dot of a value "." or "..".
std::string CleanTagValue(std::string value);
// "128CBR", "192VBR".
std::string BitRateText(std::uint16_t bitRate, bool vbr);
// The bit rate value ("%7") of the analysed file.
std::string BitRateValue(const TMPEGaudio& analyser);
// Of a stream of another format: "VBR" unless its header says the rate is constant.
std::string BitRateValue(const TStreamInfo& stream);

// Where a value of the name comes from.
enum class TValueOrigin : std::uint8_t {
    Frame,       // a frame of the ID3v2 tag (TValueSource::Id)
    ID3v1Field,  // the ID3v1 tag's field of the value
    FirstFrame,  // the bit rate in the first audio frame's header
    VbrHeader,   // the bit rate from the Xing or VBRI header (TValueSource::Id: its signature)
    Default,     // the option's default, for TValueSource::Reason
    // Of the formats beyond MP3:
    Comment,        // a field of a Vorbis comment (TValueSource::Field: its name)
    Atom,           // an item atom of an MP4 ilst (Field: its type, "©ART")
    StreamAverage,  // the bit rate: the audio bytes over the stream's length
    ConstantRate,   // the bit rate an AAC decoder configuration states as constant
};

// Why a value is the default.
enum class TDefaultReason : std::uint8_t {
    None,           // not a default
    NoFrame,        // the tag has no frame of the value (Id: the one the reader looks for)
    EmptyFrame,     // its frame (Id) gives no value
    FramesNotRead,  // the tag's frames were not read (TValueChoice::Frames says why)
    EmptyField,     // the ID3v1 field gives none: blank, no track number, a genre code without a name
    NoComment,      // the Vorbis comment has no field of the value (Field: the one looked for)
    EmptyComment,   // its field (Field) gives no value
    NoAtom,         // the ilst has no item of the value (Field: the one looked for)
    EmptyAtom,      // its item (Field) gives no value
};

struct TValueSource {
    TValueOrigin Origin = TValueOrigin::Default;
    TDefaultReason Reason = TDefaultReason::None;
    TFrameId Id{};
    std::string_view Field{};  // a reader's own static name of a comment field or an atom

    bool operator==(const TValueSource&) const = default;
};

// What the name is made of.
enum class TNameSource : std::uint8_t {
    ID3v2Tag,  // the ID3v2 tag, even where it leaves a value empty (the ID3v1 tag is not consulted)
    ID3v1Tag,
    VorbisComment,  // of a FLAC, Ogg Vorbis or Opus file
    Mp4Tag,         // the ilst atom of an M4A file
    // The file keeps its name:
    FileUnreadable,
    NoAudioFrame,  // tags found or not, they are ignored
    NoTag,
    NoStream,  // the file is no stream of its format (FLAC, Ogg, MP4): a tag is ignored
};

constexpr bool KeepsItsName(TNameSource name) noexcept
{
    return name != TNameSource::ID3v2Tag && name != TNameSource::ID3v1Tag && name != TNameSource::VorbisComment &&
           name != TNameSource::Mp4Tag;
}

// Where the name and each of its values came from, as ChooseValues decided.
struct TValueChoice {
    TNameSource Name = TNameSource::NoTag;
    TFramesRead Frames = TFramesRead::Read;  // of the ID3v2 tag the name is made of
    // In placeholder order; only when the name is made of a tag.
    std::array<TValueSource, PlaceholderCount> Values{};
    // The rule the ID3v2 reader followed: the frames of version 4 and 2 tags read too
    // (TID3v2::AllVersions), or those of version 3 tags only.
    bool AllVersions = false;

    bool operator==(const TValueChoice&) const = default;
};

// The seven values for the analysed file, or nothing when neither tag was found; choice says
// where each came from.
std::optional<TPlaceholderValues> ChooseValues(const TMPEGaudio& analyser, const TRenameOptions& options,
                                               TValueChoice& choice);
std::optional<TPlaceholderValues> ChooseValues(const TMPEGaudio& analyser, const TRenameOptions& options);
// The choice alone, for an explanation.
TValueChoice ChooseSources(const TMPEGaudio& analyser);
// The same of a file of any format: an MP3 file's as above, another's from its tag and stream by
// the same rules (empty values and a track 0 take the defaults, a value is cleaned).
std::optional<TPlaceholderValues> ChooseValues(const TFileAnalysis& analysis, const TRenameOptions& options,
                                               TValueChoice& choice);
TValueChoice ChooseSources(const TFileAnalysis& analysis);

// "Sugeruj nazwy": gives every row a suggestion. The files are analysed on `jobs` worker threads
// (0: DefaultWorkerCount(); 1: one after the other on the calling thread), each with an analyser
// of its own, by the reader of the row's format; the names, the progress and the list's notifications come in row order on the
// calling thread, exactly as a run of one row after the other gives them. While the run waits for
// the workers or applies their results it calls progress.LetEventsRun() every few tens of
// milliseconds.
void SuggestNames(TFileList& list, const TRenameOptions& options, IProgress& progress, IMessages& messages,
                  unsigned jobs = 0);

}  // namespace sonikor
