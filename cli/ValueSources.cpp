/*
 * Tells where each value of a suggested name came from, as indented text or as JSON. Both forms go
 * through the placeholders in the same order and turn one TValueSource at a time into words or
 * into a nested object, looking first at its origin and, for a default, at the reason. The text is
 * meant for reading, while the JSON has short fixed codes and keeps identifiers in fields of their
 * own. The rule about tag versions is worded separately, for the caller to append to its line
 * about the name.
 */
#include "cli/ValueSources.h"

#include <array>
#include <string_view>

#include "cli/DisplayText.h"
#include "workflow/Json.h"

namespace sonikor::cli {
namespace {

// The placeholders in order, as the text and the JSON name them.
constexpr std::array<std::string_view, PlaceholderCount> PlaceholderWords{
    "%1 artist", "%2 title", "%3 album", "%4 track number", "%5 year", "%6 genre", "%7 bit rate"};
// Runs parallel to PlaceholderWords and to the Values of a TValueChoice: index 3 is "%4 track
// number", "Track" and the track's source. A change of order has to be made in all of them, or
// values appear under the wrong name.
constexpr std::array<std::string_view, PlaceholderCount> PlaceholderKeys{
    "Artist", "Title", "Album", "Track", "Year", "Genre", "BitRate"};

// A frame identifier or a header's signature; a version 2 identifier ends at its zero byte.
std::string_view IdText(const TFrameId& id)
{
    // "TP1" followed by a zero byte gives "TP1"; "TPE1" has no zero, so find returns npos and
    // substr takes the whole identifier. The result points into id and must not outlive it.
    const std::string_view all(id.data(), id.size());
    return all.substr(0, all.find('\0'));
}

// Works in two stages: an origin other than Default returns its words at once, and a default goes
// on to the second switch, which explains why no value was found. Only some cases use id or field.
std::string SourceWords(const TValueSource& source)
{
    const std::string id(IdText(source.Id));
    const std::string field(source.Field);
    switch (source.Origin) {
    case TValueOrigin::Frame:
        return "frame " + id;
    case TValueOrigin::ID3v1Field:
        return "ID3v1 tag";
    case TValueOrigin::FirstFrame:
        return "first frame's header";
    case TValueOrigin::VbrHeader:
        return id + " header";
    case TValueOrigin::Comment:
        return "Vorbis comment " + field;
    case TValueOrigin::Atom:
        return "atom " + field;
    case TValueOrigin::StreamAverage:
        return "average of the audio bytes over the length";
    case TValueOrigin::ConstantRate:
        return "constant rate of the esds decoder configuration";
    case TValueOrigin::Default:
        break;
    }
    switch (source.Reason) {
    case TDefaultReason::NoFrame:
        return "default: no " + id + " frame";
    case TDefaultReason::EmptyFrame:
        return "default: " + id + " gives no value";
    case TDefaultReason::FramesNotRead:
        return "default: the tag's frames are not read";
    case TDefaultReason::EmptyField:
        return "default: the ID3v1 tag gives none";
    case TDefaultReason::NoComment:
        return "default: no " + field + " field";
    // A comment and an atom without a value share these words, the field's name telling them
    // apart; SourceJson gives each its own code.
    case TDefaultReason::EmptyComment:
    case TDefaultReason::EmptyAtom:
        return "default: " + field + " gives no value";
    case TDefaultReason::NoAtom:
        return "default: no " + field + " atom";
    case TDefaultReason::None:
        break;
    }
    return "default";
}

// The fallback stands after the switch, not in a default label, so that a compiler that warns
// about unhandled enumerators can point out a new one. Until it is handled here, a new one would
// be reported as "no-tag".
const char* NameCode(TNameSource name)
{
    switch (name) {
    case TNameSource::ID3v2Tag:
        return "id3v2-tag";
    case TNameSource::ID3v1Tag:
        return "id3v1-tag";
    case TNameSource::VorbisComment:
        return "vorbis-comment";
    case TNameSource::Mp4Tag:
        return "mp4-tag";
    case TNameSource::FileUnreadable:
        return "file-unreadable";
    case TNameSource::NoAudioFrame:
        return "no-audio-frame";
    case TNameSource::NoStream:
        return "no-stream";
    case TNameSource::NoTag:
        break;
    }
    return "no-tag";
}

// Built like NameCode: Read leaves the switch and gets the code after it, as would a value without
// a case.
const char* FramesCode(TFramesRead frames)
{
    switch (frames) {
    case TFramesRead::NotRequested:
        return "not-requested";
    case TFramesRead::VersionNotRead:
        return "version-not-read";
    case TFramesRead::TagLargerThanFile:
        return "tag-larger-than-file";
    case TFramesRead::Read:
        break;
    }
    return "read";
}

// "From" names the origin, and the key after it depends on the kind of source: Frame, Header,
// Field or Atom. A default adds "Why" before that key, as in {"From": "default", "Why":
// "no-frame", "Frame": "TPE1"}; a default with no reason has "From" alone.
std::string SourceJson(const TValueSource& source)
{
    std::string text;
    TJsonObject object(text);
    const std::string_view id = IdText(source.Id);
    switch (source.Origin) {
    case TValueOrigin::Frame:
        object.Text("From", "frame").Text("Frame", id);
        break;
    case TValueOrigin::ID3v1Field:
        object.Text("From", "id3v1-field");
        break;
    case TValueOrigin::FirstFrame:
        object.Text("From", "first-frame");
        break;
    case TValueOrigin::VbrHeader:
        object.Text("From", "vbr-header").Text("Header", id);
        break;
    case TValueOrigin::Comment:
        object.Text("From", "vorbis-comment").Text("Field", source.Field);
        break;
    case TValueOrigin::Atom:
        object.Text("From", "atom").Text("Atom", source.Field);
        break;
    case TValueOrigin::StreamAverage:
        object.Text("From", "stream-average");
        break;
    case TValueOrigin::ConstantRate:
        object.Text("From", "constant-rate");
        break;
    case TValueOrigin::Default:
        object.Text("From", "default");
        switch (source.Reason) {
        case TDefaultReason::NoFrame:
            object.Text("Why", "no-frame").Text("Frame", id);
            break;
        case TDefaultReason::EmptyFrame:
            object.Text("Why", "empty-frame").Text("Frame", id);
            break;
        case TDefaultReason::FramesNotRead:
            object.Text("Why", "frames-not-read");
            break;
        case TDefaultReason::EmptyField:
            object.Text("Why", "empty-field");
            break;
        case TDefaultReason::NoComment:
            object.Text("Why", "no-comment-field").Text("Field", source.Field);
            break;
        case TDefaultReason::EmptyComment:
            object.Text("Why", "empty-comment-field").Text("Field", source.Field);
            break;
        case TDefaultReason::NoAtom:
            object.Text("Why", "no-atom").Text("Atom", source.Field);
            break;
        case TDefaultReason::EmptyAtom:
            object.Text("Why", "empty-atom").Text("Atom", source.Field);
            break;
        case TDefaultReason::None:
            break;
        }
        break;
    }
    object.End();
    return text;
}

}  // namespace

std::string VersionRuleWords(const TValueChoice& choice, std::uint8_t version, const TVersionRule& rule)
{
    if (choice.Name != TNameSource::ID3v2Tag || !ReadOnRequest(version)) {
        return {};
    }
    // Frames left unread on account of the rule: the words name what decided it, the option or the
    // settings file with its path, and how to have them read.
    if (choice.Frames == TFramesRead::NotRequested) {
        return rule.ByOption ? "; --only-v23 leaves them unread, --all-versions reads them"
                             : "; WszystkieWersje=0 in " + ShownPath(rule.Settings) +
                                   " leaves them unread, --all-versions reads them";
    }
    // Frames that went unread for another reason, such as a tag larger than the file, get no
    // words, since the rule didn't decide that.
    if (choice.Frames != TFramesRead::Read || !choice.AllVersions) {
        return {};
    }
    // to_string takes the 8-bit version as a number, where appending it directly would add the
    // character with that code. Version 4 by option gives "; its version 4 frames are read, as
    // --all-versions asks".
    const std::string frames = "; its version " + std::to_string(version) + " frames are read, as ";
    return rule.ByOption ? frames + "--all-versions asks"
                         : frames + "WszystkieWersje=1 (the default) asks; --only-v23 or WszystkieWersje=0 leaves them unread";
}

void WriteValueSources(std::ostream& out, const TValueChoice& choice)
{
    if (KeepsItsName(choice.Name)) {
        return;
    }
    out << "  Values:\n";
    for (std::size_t i = 0; i < PlaceholderCount; ++i) {
        out << "    " << PlaceholderWords[i] << ": " << SourceWords(choice.Values[i]) << "\n";
    }
}

// The name's code comes first and is present for every file. The three keys about frames and
// versions are added only for an ID3v2 tag, and the placeholders only when the file doesn't keep
// its name.
std::string ValueSourcesJson(const TValueChoice& choice, const TVersionRule& rule)
{
    std::string text;
    TJsonObject object(text);
    object.Text("Name", NameCode(choice.Name));
    if (choice.Name == TNameSource::ID3v2Tag) {
        object.Text("Frames", FramesCode(choice.Frames))
            .Text("Versions", choice.AllVersions ? "all-versions" : "only-v23")
            .Text("VersionsBy", rule.ByOption ? "option" : "settings");
    }
    if (!KeepsItsName(choice.Name)) {
        for (std::size_t i = 0; i < PlaceholderCount; ++i) {
            // Raw, because SourceJson returns a finished object; Text would turn it into a quoted
            // string.
            object.Raw(PlaceholderKeys[i], SourceJson(choice.Values[i]));
        }
    }
    object.End();
    return text;
}

}  // namespace sonikor::cli
