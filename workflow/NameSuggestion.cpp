#include "workflow/NameSuggestion.h"

#include <algorithm>
#include <memory>

#include "workflow/OrderedPool.h"

namespace sonikor {
namespace {

// Where a value of the ID3v2 tag came from when it holds one, and why it is the default when not.
TValueSource Given(const TID3v2& tag, FrameIndex frame)
{
    return {TValueOrigin::Frame, TDefaultReason::None, tag.ValueFrames[frame].Id};
}

TValueSource Missing(const TID3v2& tag, FrameIndex frame)
{
    if (tag.Frames != TFramesRead::Read) {
        return {TValueOrigin::Default, TDefaultReason::FramesNotRead, {}};
    }
    const TFrameOrigin& origin = tag.ValueFrames[frame];
    return {TValueOrigin::Default, origin.Present ? TDefaultReason::EmptyFrame : TDefaultReason::NoFrame, origin.Id};
}

// The ID3v1 tag has one field per value.
TValueSource Given(const TID3v1&, FrameIndex) { return {TValueOrigin::ID3v1Field, TDefaultReason::None, {}}; }
TValueSource Missing(const TID3v1&, FrameIndex) { return {TValueOrigin::Default, TDefaultReason::EmptyField, {}}; }

// Both tag types name their fields alike; the genre differs (ID3v1 holds a code). Each value is
// the tag's, cleaned, or the default when the tag leaves it empty; the same test says where it
// came from.
template <class Tag>
TPlaceholderValues FromTag(const Tag& tag, const std::string& genre, const TRenameOptions& options,
                           std::array<TValueSource, PlaceholderCount>& sources)
{
    const auto pick = [&](std::size_t at, FrameIndex frame, const std::string& value, const std::string& fallback) {
        sources[at] = value.empty() ? Missing(tag, frame) : Given(tag, frame);
        return value.empty() ? fallback : CleanTagValue(value);
    };
    const auto track = [&](std::size_t at) {
        sources[at] = tag.Track == 0 ? Missing(tag, TrackFrame) : Given(tag, TrackFrame);
        return tag.Track == 0 ? options.NrSciezki : std::to_string(tag.Track);
    };
    return {pick(0, ArtistFrame, tag.Artist, options.Artysta),
            pick(1, TitleFrame, tag.Title, options.Tytul),
            pick(2, AlbumFrame, tag.Album, options.Album),
            track(3),
            pick(4, YearFrame, tag.Year, options.Rok),
            pick(5, GenreFrame, genre, options.Gatunek),
            std::string()};
}

// The values of a tag of the formats beyond MP3 by the same rules: each the tag's, cleaned, or
// the default when it gives none; the source says which field gave it, or why none did.
TPlaceholderValues FromTag(const TTagValues& tag, bool atoms, const TRenameOptions& options,
                           std::array<TValueSource, PlaceholderCount>& sources)
{
    const auto source = [&](std::size_t at, bool given) -> TValueSource {
        if (given) {
            return {atoms ? TValueOrigin::Atom : TValueOrigin::Comment, TDefaultReason::None, {}, tag.Fields[at]};
        }
        const TDefaultReason empty = atoms ? TDefaultReason::EmptyAtom : TDefaultReason::EmptyComment;
        const TDefaultReason none = atoms ? TDefaultReason::NoAtom : TDefaultReason::NoComment;
        return {TValueOrigin::Default, tag.Present[at] ? empty : none, {}, tag.Fields[at]};
    };
    const auto pick = [&](std::size_t at, const std::string& value, const std::string& fallback) {
        sources[at] = source(at, !value.empty());
        return value.empty() ? fallback : CleanTagValue(value);
    };
    const auto track = [&](std::size_t at) {
        sources[at] = source(at, tag.Track != 0);
        return tag.Track == 0 ? options.NrSciezki : std::to_string(tag.Track);
    };
    return {pick(ArtistValue, tag.Artist, options.Artysta),
            pick(TitleValue, tag.Title, options.Tytul),
            pick(AlbumValue, tag.Album, options.Album),
            track(TrackValue),
            pick(YearValue, tag.Year, options.Rok),
            pick(GenreValue, tag.Genre, options.Gatunek),
            std::string()};
}

// Whether no value brings a '%' (that could form a placeholder for a later step) or a zero byte
// (which cuts the name): then, in a key without "%%", the one pass gives what the steps give.
bool ValuesFillInOnePass(const TPlaceholderValues& values)
{
    return std::all_of(values.begin(), values.end(), [](const std::string& value) {
        return value.find('%') == std::string::npos && value.find('\0') == std::string::npos;
    });
}

// Placeholder by placeholder, in table order.
std::string FillStepByStep(std::string_view key, const TPlaceholderValues& values)
{
    std::string text(key);
    for (std::size_t step = 0; step < PlaceholderCount; ++step) {
        const char placeholder[] = {'%', static_cast<char>('1' + step), '\0'};
        const std::string& value = values[step];
        const std::size_t zero = value.find('\0');
        std::size_t at = text.find(placeholder);
        if (at == std::string::npos) {
            continue;
        }
        // Exactly the room the filled text needs: the name is kept in its row as it is made.
        std::size_t size = text.size();
        if (zero == std::string::npos) {
            for (std::size_t next = at; next != std::string::npos; next = text.find(placeholder, next + 2)) {
                size = size - 2 + value.size();
            }
        } else {
            size = at + zero;
        }
        std::string filled;
        filled.reserve(size);
        std::size_t from = 0;
        bool cut = false;
        for (; at != std::string::npos; at = text.find(placeholder, from)) {
            filled.append(text, from, at - from);
            if (zero != std::string::npos) {
                // The name ends at the zero byte: what follows it, in the value and in the key, is gone.
                filled.append(value, 0, zero);
                cut = true;
                break;
            }
            filled += value;
            from = at + 2;
        }
        if (!cut) {
            filled.append(text, from);
        }
        text = std::move(filled);
    }
    return text;
}

}  // namespace

TKeyPattern::TKeyPattern(std::string keyText) : key(std::move(keyText))
{
    // A '%' followed by another may come to begin a placeholder that a value completes.
    stepByStep = key.find("%%") != std::string::npos;
    if (stepByStep) {
        return;
    }
    std::size_t from = 0;
    for (std::size_t at = key.find('%'); at != std::string::npos; at = key.find('%', at)) {
        const std::size_t index = at + 1 < key.size() ? static_cast<unsigned char>(key[at + 1] - '1') : PlaceholderCount;
        if (index >= PlaceholderCount) {
            ++at;
            continue;
        }
        parts.push_back({from, at - from, index});
        literalSize += at - from;
        at += 2;
        from = at;
    }
    parts.push_back({from, key.size() - from, PlaceholderCount});
    literalSize += key.size() - from;
}

std::string TKeyPattern::Fill(const TPlaceholderValues& values) const
{
    if (stepByStep || !ValuesFillInOnePass(values)) {
        return FillStepByStep(key, values);
    }
    // Exactly the room the name needs: it is kept in its row as it is made.
    std::size_t size = literalSize;
    for (const Part& part : parts) {
        size += part.Value < PlaceholderCount ? values[part.Value].size() : 0;
    }
    // Written in place: an append a part would check the room for every one.
    std::string filled(size, '\0');
    char* out = filled.data();
    for (const Part& part : parts) {
        out = std::copy_n(key.data() + part.From, part.Length, out);
        if (part.Value < PlaceholderCount) {
            const std::string& value = values[part.Value];
            out = std::copy(value.begin(), value.end(), out);
        }
    }
    return filled;
}

std::string FillKey(std::string_view key, const TPlaceholderValues& values)
{
    return TKeyPattern(std::string(key)).Fill(values);
}

std::string CleanTagValue(std::string value)
{
    // "." and ".." would be a step in the path, not a name, wherever the key puts them (a zero
    // byte ends the value's name there).
    const std::string_view name = std::string_view(value).substr(0, value.find('\0'));
    if (name == "." || name == "..") {
        value.replace(0, name.size(), name.size(), '_');
    }
    // Control characters break shells and file managers (and other systems refuse them); a zero
    // byte stays, since it ends the name where the key puts it. One look-up a byte.
    static constexpr std::array<bool, 256> Replaced = [] {
        std::array<bool, 256> replaced{};
        for (std::size_t byte = 0x01; byte <= 0x1F; ++byte) {
            replaced[byte] = true;
        }
        replaced[0x7F] = replaced['\\'] = replaced['/'] = true;
        return replaced;
    }();
    for (char& c : value) {
        if (Replaced[static_cast<unsigned char>(c)]) {
            c = '_';
        }
    }
    return value;
}

std::string BitRateText(std::uint16_t bitRate, bool vbr)
{
    return std::to_string(bitRate) + (vbr ? "VBR" : "CBR");
}

std::string BitRateValue(const TMPEGaudio& analyser)
{
    return BitRateText(analyser.AverageBitRate(), analyser.VbrHeader.Found);
}

std::optional<TPlaceholderValues> ChooseValues(const TMPEGaudio& analyser, const TRenameOptions& options,
                                               TValueChoice& choice)
{
    choice = TValueChoice{};
    choice.AllVersions = analyser.ID3v2Tag.AllVersions;
    TPlaceholderValues values;
    if (analyser.ID3v2Tag.Found) {
        // The ID3v1 tag is not consulted, even for a value the ID3v2 tag leaves empty.
        choice.Name = TNameSource::ID3v2Tag;
        choice.Frames = analyser.ID3v2Tag.Frames;
        values = FromTag(analyser.ID3v2Tag, analyser.ID3v2Tag.Genre, options, choice.Values);
    } else if (analyser.ID3v1Tag.Found) {
        choice.Name = TNameSource::ID3v1Tag;
        values = FromTag(analyser.ID3v1Tag, analyser.ID3v1Tag.GenreName(), options, choice.Values);
    } else {
        // No tag was found, or the analysis reset them.
        switch (analyser.Outcome) {
        case TAnalysisOutcome::FileUnreadable:
            choice.Name = TNameSource::FileUnreadable;
            break;
        case TAnalysisOutcome::NoAudioFrame:
            choice.Name = TNameSource::NoAudioFrame;
            break;
        case TAnalysisOutcome::Analysed:
            choice.Name = TNameSource::NoTag;
            break;
        }
        return std::nullopt;
    }
    values[PlaceholderCount - 1] = BitRateValue(analyser);
    choice.Values[PlaceholderCount - 1] = analyser.AverageBitRateSource() == TBitRateSource::VbrHeader
                                              ? TValueSource{TValueOrigin::VbrHeader, TDefaultReason::None,
                                                             analyser.VbrHeader.Signature}
                                              : TValueSource{TValueOrigin::FirstFrame, TDefaultReason::None, {}};
    return values;
}

std::string BitRateValue(const TStreamInfo& stream)
{
    return BitRateText(AverageBitRate(stream), stream.ConstantBitRate == 0);
}

std::optional<TPlaceholderValues> ChooseValues(const TFileAnalysis& analysis, const TRenameOptions& options,
                                               TValueChoice& choice)
{
    if (analysis.Format == TFileFormat::Mp3) {
        return ChooseValues(analysis.Mpeg, options, choice);
    }
    choice = TValueChoice{};
    choice.AllVersions = analysis.Mpeg.ID3v2Tag.AllVersions;
    const TFormatRead& read = *analysis.Read();
    if (read.Outcome != TReadOutcome::Read || !read.Tag.Found) {
        choice.Name = read.Outcome == TReadOutcome::FileUnreadable ? TNameSource::FileUnreadable
                      : read.Outcome == TReadOutcome::NoStream     ? TNameSource::NoStream
                                                                   : TNameSource::NoTag;
        return std::nullopt;
    }
    const bool atoms = analysis.Format == TFileFormat::M4a;
    choice.Name = atoms ? TNameSource::Mp4Tag : TNameSource::VorbisComment;
    TPlaceholderValues values = FromTag(read.Tag, atoms, options, choice.Values);
    values[PlaceholderCount - 1] = BitRateValue(read.Stream);
    choice.Values[PlaceholderCount - 1].Origin =
        read.Stream.ConstantBitRate != 0 ? TValueOrigin::ConstantRate : TValueOrigin::StreamAverage;
    return values;
}

TValueChoice ChooseSources(const TFileAnalysis& analysis)
{
    static const TRenameOptions defaults;
    TValueChoice choice;
    ChooseValues(analysis, defaults, choice);
    return choice;
}

std::optional<TPlaceholderValues> ChooseValues(const TMPEGaudio& analyser, const TRenameOptions& options)
{
    TValueChoice choice;
    return ChooseValues(analyser, options, choice);
}

TValueChoice ChooseSources(const TMPEGaudio& analyser)
{
    // The defaults' texts don't change where a value comes from.
    static const TRenameOptions defaults;
    TValueChoice choice;
    ChooseValues(analyser, defaults, choice);
    return choice;
}

void SuggestNames(TFileList& list, const TRenameOptions& options, IProgress& progress, IMessages& messages,
                  unsigned jobs)
{
    if (list.Empty()) {
        return;
    }
    if (options.Klucz.empty()) {
        messages.Information(TNotice::NoKey);
        return;
    }
    const TKeyPattern key(options.Klucz);
    const std::size_t count = list.Count();
    progress.SetMin(0);
    progress.SetMax(ProgressMax(count));
    progress.SetPosition(0);
    TFileList::Batch batch(list);
    TPoolShape shape;
    shape.Workers = jobs == 0 ? DefaultWorkerCount() : jobs;
    // Rows a worker takes at once: each chunk handed over costs this thread a worker's wake-up,
    // which on a warm cache took a tenth of the run with 16 rows a chunk; every worker still
    // gets several chunks, and a short list all its workers. About 64 rows a worker are in
    // flight whatever the chunk: larger chunks with more in flight took megabytes more.
    shape.Chunk = std::clamp<std::size_t>(count / (std::size_t{shape.Workers} * 4), 16, 32);
    shape.WindowChunks = std::size_t{shape.Workers} * (64 / shape.Chunk);
    // Each worker thread has one analyser (reading the tag versions the options ask for) that
    // serves all its rows; a worker reads the path and format of a row ahead of the applied one
    // (a row's turn changes only that row's suggestion) and gives back the filled key, or
    // nothing when no tag was found.
    const TFileList& rows = list;
    RunOrdered<std::size_t>(
        count, shape, [](std::size_t i) { return i; },
        [&key, &options, &rows] {
            auto analyser = std::make_unique<TFileAnalysis>();
            analyser->SetTagRules(options.WszystkieWersje, options.StronaKodowa);
            analyser->Mpeg.ID3v1TextBesideID3v2 = TID3v1Text::Skipped;  // only names are made here
            return [&key, &options, &rows, analyser = std::move(analyser)](std::size_t i) -> std::optional<std::string> {
                const TFileRow& row = rows.Row(i);
                analyser->Analyze(row.Path, RowFormat(row));
                TValueChoice choice;
                const auto values = ChooseValues(*analyser, options, choice);
                if (!values) {
                    return std::nullopt;
                }
                return key.Fill(*values);
            };
        },
        [&list, &progress, onThisThread = shape.Workers == 1](std::size_t i, std::optional<std::string>&& name) {
            // A copy made on this thread (see WalkFolders): the name the list keeps comes from this
            // thread's heap, not a worker's. One worker is this thread, whose name is kept as it is.
            list.SetSuggestedName(i, !name          ? list.Row(i).OriginalName
                                     : onThisThread ? std::move(*name)
                                                    : std::string(*name));
            progress.SetPosition(progress.Position() + 1);
        },
        [&progress] { progress.LetEventsRun(); });
}

}  // namespace sonikor
