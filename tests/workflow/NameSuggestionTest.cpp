/*
 * Tests of how a song gets its suggested name, from the single steps up to a whole run. The first
 * tests check the parts alone: a key is filled from seven values, tag text is cleaned, a bit rate
 * is written out, and values are chosen from a tag or from the defaults. The Suggest fixture then
 * writes real files into a temporary folder, lists them, calls SuggestNames and reads the names
 * back from the rows, while recorders keep the progress calls and notices. Files must be listed
 * and options set before Run, because a run works on the list and options as they stand. The last
 * test asks where a value came from, or why none was found.
 */
#include <gtest/gtest.h>

#include "platform/NameRules.h"
#include "tests/audio/FormatBuilders.h"
#include "tests/support/TempDir.h"
#include "tests/workflow/FakeFeedback.h"
#include "tests/workflow/Mp3Builder.h"
#include "tests/workflow/RecordingObserver.h"
#include "workflow/AddingFiles.h"
#include "workflow/NameSuggestion.h"

namespace sonikor {
namespace {

using namespace std::string_literals;
using test::Id3v1Fields;
using test::Mp3Bytes;
using test::Mp3File;
using test::RecordingMessages;
using test::RecordingProgress;
using test::TempDir;
using test::WriteFile;

// The order is that of the placeholders: %1 artist, %2 title, %3 album, %4 track, %5 year, %6
// genre, %7 bit rate. The values differ from each other, so a mix-up of two placeholders shows in
// the filled name.
const TPlaceholderValues SampleValues = {"Art", "Tit", "Alb", "7", "1999", "Rock", "128CBR"};

TEST(FillKey, FillsPlaceholdersStepByStep)
{
    // The steps go from %1 up to %7, each over the result of the one before. With the values "%",
    // "3", "Z" the key "%1%2" becomes "%%2", then "%3", then "Z". A zero byte cuts at its own
    // step: "%1 - %2" with "A\0xyz" is down to "A" before the title's turn, while "%2 - %1" still
    // holds its %2 and ends as "T - A".
    struct Case {
        std::string key;
        TPlaceholderValues values;
        std::string filled;
    } cases[] = {
        {"%1 - %2", SampleValues, "Art - Tit"},
        {"%7 %6 %5 %4 %3 %2 %1", SampleValues, "128CBR Rock 1999 7 Alb Tit Art"},
        {"%10", SampleValues, "Art0"},
        {"%1%1%1", SampleValues, "ArtArtArt"},
        {"%%1 %8 %0 %% %", SampleValues, "%Art %8 %0 %% %"},
        {"%3%8 x%", SampleValues, "Alb%8 x%"},
        {"%6%7%", SampleValues, "Rock128CBR%"},
        {"no placeholder", SampleValues, "no placeholder"},
        {"", SampleValues, ""},
        // A later step fills what an earlier one put in; a step never rescans its own value.
        {"%1", {"X %2", "T", "", "", "", "", ""}, "X T"},
        {"%2", {"A", "Y %1", "", "", "", "", ""}, "Y %1"},
        {"%1", {"%1%1", "", "", "", "", "", ""}, "%1%1"},
        {"%12", {"%", "T", "", "", "", "", ""}, "T"},  // "%" put in before "2" makes a "%2"
        {"%1%2", {"%", "3", "Z", "", "", "", ""}, "Z"},
        {"%1 - %2", {"", "T", "", "", "", "", ""}, " - T"},
        // A value holding a zero byte cuts the name there; later steps work on what is left.
        {"%1 - %2", {"A\0xyz"s, "T", "", "", "", "", ""}, "A"},
        {"%2 - %1", {"A\0xyz"s, "T", "", "", "", "", ""}, "T - A"},
        {"%1 %2 %1", {"A", "\0"s, "", "", "", "", ""}, "A "},
        {"%3-%1", {"A", "", "\0B"s, "", "", "", ""}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(FillKey(c.key, c.values), c.filled);
    }
}

// A run reads its key once and fills it for every file, in one pass or, where a value asks for
// it, step by step: each fill gives what FillKey gives, whatever came before.
TEST(KeyPattern, EachFillGivesWhatFillKeyGives)
{
    // SampleValues stands first and last, so that a pattern which kept anything from the
    // step-by-step fills between them would give a different last name. The sets with a "%" or a
    // zero byte in a value are those where a plain single pass could differ from FillKey.
    const TPlaceholderValues valueSets[] = {
        SampleValues,
        {"X %2", "T", "", "", "", "", ""},
        {"A\0xyz"s, "T", "", "", "", "", ""},
        {"", "", "", "", "", "", ""},
        {"%", "3", "Z", "", "", "", ""},
        SampleValues,
    };
    // "%12 %" and "%1%2" can form new placeholders out of a value: with the set "%", "3", "Z" the
    // first gives "%2 %" and then "3 %". The others cover all seven placeholders, an unknown one,
    // plain text and the empty key.
    for (const char* key : {"%4. %1 - %2 [%3, %5, %6, %7]", "%1%2", "%12 %", "%%1 %8", "x", ""}) {
        SCOPED_TRACE(key);
        // Made once per key, outside the inner loop, since the point is that one pattern can be
        // filled again and again.
        const TKeyPattern pattern(key);
        for (const TPlaceholderValues& values : valueSets) {
            EXPECT_EQ(pattern.Fill(values), FillKey(key, values));
        }
    }
}

TEST(FillKey, TheLongestKeyWithLongValuesFillsExactlyAndIsRefusedAsTooLong)
{
    // The longest key the settings hold (2047 bytes): 1023 placeholders, each filled with a value
    // of 64 KiB, some 64 MiB in all; in the one pass and, with a "%" in a value, step by step.
    std::string key;
    // 1023 placeholders of two bytes are 2046 bytes, and the "x" after the loop brings the key to
    // 2047. Artist and title alternate, beginning and ending with the artist.
    for (int i = 0; i < 1023; ++i) {
        key += i % 2 == 0 ? "%1" : "%2";
    }
    key += "x";
    ASSERT_EQ(key.size(), 2047u);
    const std::string artist(64 << 10, 'a');
    // Both titles are 64 KiB long, so one expected size serves both. In the second the "%" is
    // followed by "t", which forms no placeholder, so the later steps leave the text as it is.
    for (const std::string& title : {std::string(64 << 10, 't'), "%" + std::string((64 << 10) - 1, 't')}) {
        SCOPED_TRACE(title.substr(0, 1));
        const std::string filled = FillKey(key, {artist, title, "", "", "", "", ""});
        // 1023 values of 65536 bytes and the final "x" make 67043329 bytes. The checks below look
        // at the first artist, the first title and the last byte, enough to show that the
        // alternation starts right and the tail is not lost.
        ASSERT_EQ(filled.size(), 1023u * (64 << 10) + 1);
        EXPECT_EQ(filled.compare(0, artist.size(), artist), 0);
        EXPECT_EQ(filled.compare(artist.size(), title.size(), title), 0);
        EXPECT_EQ(filled.back(), 'x');
        // Such a name is refused before a move is tried, with its length.
        const platform::NameProblem problem = platform::NameProblemOn(filled + ".mp3", platform::VolumeInfo{});
        EXPECT_EQ(problem.Kind, platform::NameProblemKind::TooManyBytes);
        // The four extra bytes are the extension ".mp3", which counts towards the length of the
        // name.
        EXPECT_EQ(problem.Length, filled.size() + 4);
    }
}

TEST(CleanTagValue, SlashesBecomeUnderscores)
{
    // Each slash of either kind gives one underscore, so runs are not merged: "c//" becomes "c__".
    // The bytes of the Polish letters lie above 0x7F and pass unchanged.
    EXPECT_EQ(CleanTagValue("AC/DC"), "AC_DC");
    EXPECT_EQ(CleanTagValue("a\\b/c//"), "a_b_c__");
    EXPECT_EQ(CleanTagValue("Łódź"), "Łódź");
}

TEST(CleanTagValue, NoValueIsAFolderStepOrHoldsAControlCharacter)
{
    // Dots are replaced only when the value, up to its zero byte, is exactly "." or "..". Longer
    // runs and dots inside a text are ordinary name characters. The zero byte itself is kept,
    // because cutting the name there is left to the filling of the key.
    const struct {
        std::string value;
        std::string cleaned;
    } cases[] = {
        {".", "_"},
        {"..", "__"},
        {"..\0x"s, "__\0x"s},  // the name ends at the zero byte: ".." all the same
        {"...", "..."},
        {".hidden", ".hidden"},
        {"a..b", "a..b"},
        {"line1\nline2", "line1_line2"},
        {"\x1b[31mred", "_[31mred"},
        {"\x01\x1f\x7f\t", "____"},
        {"keep\0zero"s, "keep\0zero"s},
        {"\xc2\x85 stays", "\xc2\x85 stays"},  // U+0085 is a character of UTF-8 text, not a byte to clean
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CleanTagValue(c.value), c.cleaned);
    }
}

TEST(CleanTagValue, EachByteBecomesAnUnderscoreOnlyWhenItIsASlashOrAControlCharacter)
{
    // The counter is an int because an eight-bit one would wrap before reaching 256 and the loop
    // would not end.
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        // Byte 0 and the bytes from 0x80 up are left out on purpose: zero is handled when the key
        // is filled, and the high bytes are parts of UTF-8 characters.
        const bool cleaned = b == '/' || b == '\\' || (b >= 0x01 && b <= 0x1F) || b == 0x7F;
        // The braces build the string from three characters, so the case of byte 0 keeps its full
        // length; a C string would end after the "a". The number streamed at the end names the
        // failing byte.
        EXPECT_EQ(CleanTagValue(std::string{'a', byte, 'z'}), std::string({'a', cleaned ? '_' : byte, 'z'})) << b;
    }
}

TEST(BitRateText, DecimalAndMode)
{
    EXPECT_EQ(BitRateText(128, false), "128CBR");
    EXPECT_EQ(BitRateText(192, true), "192VBR");
    EXPECT_EQ(BitRateText(0, false), "0CBR");
}

// The analyser's fields set by hand: the choice of values apart from the readers.
struct ChoiceCase {
    // A plain function pointer is enough, as the lambdas in the table capture nothing. An empty
    // optional in the expected values means that no tag was found and there is nothing to fill a
    // key with.
    const char* name;
    void (*prepare)(TMPEGaudio&);
    std::optional<TPlaceholderValues> values;
};

// Every default has a text of its own, so the expected values show which default was taken and
// that it landed in the right place.
TRenameOptions Defaults()
{
    TRenameOptions options;
    options.Artysta = "dA";
    options.Tytul = "d/T";  // a default is used as it stands
    options.Album = "dAl";
    options.NrSciezki = "dN";
    options.Rok = "dR";
    options.Gatunek = "dG";
    return options;
}

TEST(ChooseValues, TakesEachValueFromTheChosenTagOrItsDefault)
{
    // Cleaning applies to tag text but not to defaults: "AC/DC" from a tag becomes "AC_DC", while
    // the default "d/T" keeps its slash. Once an ID3v2 tag is found it decides alone, so its empty
    // fields give defaults even with a filled ID3v1 tag beside it. In ID3v1 the genre code 0 is a
    // real genre, Blues, whereas track 0 counts as no track.
    const ChoiceCase cases[] = {
        {"no tag", [](TMPEGaudio&) {}, std::nullopt},
        {"ID3v2 full",
         [](TMPEGaudio& a) {
             a.ID3v2Tag.Found = true;
             a.ID3v2Tag.Artist = "AC/DC";
             a.ID3v2Tag.Title = "T\\1";
             a.ID3v2Tag.Album = "Al";
             a.ID3v2Tag.Track = 7;
             a.ID3v2Tag.Year = "1980";
             a.ID3v2Tag.Genre = "Hard/Rock";
         },
         TPlaceholderValues{"AC_DC", "T_1", "Al", "7", "1980", "Hard_Rock", "0CBR"}},
        {"ID3v2 empty values do not fall back to ID3v1",
         [](TMPEGaudio& a) {
             a.ID3v2Tag.Found = true;
             a.ID3v1Tag.Found = true;
             a.ID3v1Tag.Artist = "v1";
             a.ID3v1Tag.Title = "v1";
             a.ID3v1Tag.Track = 3;
             a.ID3v1Tag.GenreCode = 0;
         },
         TPlaceholderValues{"dA", "d/T", "dAl", "dN", "dR", "dG", "0CBR"}},
        {"ID3v1 with genre 0 and track 255",
         [](TMPEGaudio& a) {
             a.ID3v1Tag.Found = true;
             a.ID3v1Tag.Artist = "A/B";
             a.ID3v1Tag.Year = "2001";
             a.ID3v1Tag.Track = 255;
             a.ID3v1Tag.GenreCode = 0;
         },
         TPlaceholderValues{"A_B", "d/T", "dAl", "255", "2001", "Blues", "0CBR"}},
        {"ID3v1 genre 148 and track 0",
         [](TMPEGaudio& a) {
             a.ID3v1Tag.Found = true;
             a.ID3v1Tag.GenreCode = 148;
         },
         TPlaceholderValues{"dA", "d/T", "dAl", "dN", "dR", "dG", "0CBR"}},
        {"ID3v1 genre 255",
         [](TMPEGaudio& a) {
             a.ID3v1Tag.Found = true;
             a.ID3v1Tag.GenreCode = 255;
         },
         TPlaceholderValues{"dA", "d/T", "dAl", "dN", "dR", "dG", "0CBR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh analyser per case keeps one case's tag out of the next. No file is analysed
        // here, so the bit rate stays at zero and each expected set ends with "0CBR".
        TMPEGaudio analyser;
        c.prepare(analyser);
        EXPECT_EQ(ChooseValues(analyser, Defaults()), c.values);
    }
}

// A run that only makes names skips the ID3v1 text beside an ID3v2 tag: every file is named as by
// the analysis that reads both tags whole, and only that text is left out.
TEST(ChooseValues, SkippingTheID3v1TextBesideAnID3v2TagChangesNoName)
{
    // The byte B3 is the letter "ł" in code page 1250, which is set below, so the whole reading
    // has text to convert that the other one leaves out.
    const Id3v1Fields v1{"Tytu\xB3", "Artysta", "Album", "1999", 4, 17};
    const std::vector<std::pair<std::string, std::string>> frames = {{"TPE1", "A"}, {"TIT2", "T"}};
    // The text is left out only where an ID3v2 tag stands beside it and the file has audio. What
    // the ID3v2 tag holds does not matter: without frames, or with frames that are not read, it
    // still decides the name.
    const struct {
        const char* What;
        Mp3File File;
        bool TextSkipped;
    } cases[] = {
        {"both tags", {.HasV2 = true, .V2Frames = frames, .V1 = v1}, true},
        {"an ID3v2 tag without frames", {.HasV2 = true, .V1 = v1}, true},
        {"a version 4 tag, its frames not read", {.HasV2 = true, .V2Version = 4, .V2Frames = frames, .V1 = v1}, true},
        {"the ID3v1 tag alone", {.V1 = v1}, false},
        {"both tags, no audio", {.HasV2 = true, .V2Frames = frames, .V1 = v1, .AudioFrames = 0}, false},
    };
    TempDir temp;
    TRenameOptions options = Defaults();
    options.StronaKodowa = 1250;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string path = temp / "song.mp3";
        WriteFile(path, Mp3Bytes(c.File));
        TFileAnalysis whole;
        TFileAnalysis naming;
        whole.SetTagRules(false, options.StronaKodowa);
        naming.SetTagRules(false, options.StronaKodowa);
        // The one difference between the two analyses; both follow the same tag rules and read the
        // same file.
        naming.Mpeg.ID3v1TextBesideID3v2 = TID3v1Text::Skipped;
        // This compares the two outcomes with each other and does not ask for success, so it also
        // holds for the file without audio.
        ASSERT_EQ(whole.Analyze(path, TFileFormat::Mp3), naming.Analyze(path, TFileFormat::Mp3));
        TValueChoice wholeChoice;
        TValueChoice namingChoice;
        EXPECT_EQ(ChooseValues(whole, options, wholeChoice), ChooseValues(naming, options, namingChoice));
        EXPECT_EQ(wholeChoice, namingChoice);
        const TID3v1& read = whole.Mpeg.ID3v1Tag;
        const TID3v1& skipped = naming.Mpeg.ID3v1Tag;
        // Skipping concerns the text alone. Version, track number and genre code must still be
        // read as in the whole analysis.
        EXPECT_EQ(skipped.Found, read.Found);
        EXPECT_EQ(skipped.Version, read.Version);
        EXPECT_EQ(skipped.Track, read.Track);
        EXPECT_EQ(skipped.GenreCode, read.GenreCode);
        const std::string text = skipped.Title + skipped.Artist + skipped.Album + skipped.Year + skipped.Comment;
        // The five text fields are joined so that one comparison covers them all: empty where the
        // text was skipped, otherwise equal to what the whole analysis read.
        EXPECT_EQ(text, c.TextSkipped ? "" : read.Title + read.Artist + read.Album + read.Year + read.Comment);
    }
}

// Real files through the whole run.
class Suggest : public ::testing::Test {
protected:
    // Writes the file before listing it and returns its full path. Rows are later addressed by
    // number, so the order of these calls matters to the tests.
    std::string Add(const std::string& name, const std::string& bytes)
    {
        const std::string path = temp / name;
        WriteFile(path, bytes);
        AddFileToList(list, path);
        return path;
    }
    std::vector<std::string> Suggestions() const
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < list.Count(); ++i) {
            names.push_back(list.Row(i).SuggestedName);
        }
        return names;
    }
    // A file of any format, listed as the file dialog lists it with every format on.
    std::string AddOfItsFormat(const std::string& name, const std::string& bytes)
    {
        const std::string path = temp / name;
        WriteFile(path, bytes);
        AddFileToList(list, path, TFileFormats::Every());
        return path;
    }
    // Can be called more than once in a test; changed options take effect at the next call, and
    // the names from the earlier run are replaced.
    void Run() { SuggestNames(list, options, progress, messages); }

    TempDir temp;
    TFileList list;
    TRenameOptions options;
    RecordingProgress progress;
    RecordingMessages messages;
};

TEST_F(Suggest, TheRoadOfOneFile)
{
    Add("Live.MP3", test::TaggedMp3("A", "T"));
    EXPECT_EQ(list.Row(0).OriginalName, "Live");
    Run();
    EXPECT_EQ(Suggestions(), (std::vector<std::string>{"A - T"}));
    EXPECT_TRUE(messages.Notices.empty());
    // The maximum is the index of the last row, not the number of files. The position is reported
    // once before the first file and once after each, so it ends one past the maximum.
    EXPECT_EQ(progress.Calls, (std::vector<std::string>{"min 0", "max 0", "position 0", "position 1"}));
}

TEST_F(Suggest, ChoosesTheTagAndFillsTheKey)
{
    // The title frame is present but empty while the ID3v1 tag has a title, "T1". The expected
    // name takes the default title, which shows that the two tags are not mixed value by value.
    Mp3File both;
    both.HasV2 = true;
    both.V2Frames = {{"TPE1", "A"}, {"TIT2", ""}};
    both.V1 = Id3v1Fields{"T1", "A1", "", "", 0, 0};
    Mp3File v24 = both;
    v24.V2Version = 4;
    v24.V2Frames = {{"TPE1", "A"}, {"TIT2", "T"}};
    Mp3File v1Only;
    v1Only.V1 = Id3v1Fields{"Title", "AC/DC", "Album", "1999", 5, 148};
    Mp3File noTag;
    Mp3File noAudio = both;
    noAudio.AudioFrames = 0;
    Mp3File vbr;
    vbr.HasV2 = true;
    // An MPEG-1 Layer III frame holds 1152 samples, so at 44100 Hz the rate is 626.94 * 8 * 44100
    // / 1152, about 192000 bits a second. The real frames are 128 kbit/s, so "192VBR" can only
    // come from the header.
    vbr.Xing = std::make_pair(100, 62694);  // 626.94 bytes a frame: 192 kbit/s
    Mp3File track;
    track.HasV2 = true;
    track.V2Frames = {{"TRCK", "07/12"}, {"TCON", "(17)Rock"}, {"TYER", "1999"}};

    // The bars keep empty values visible: with the empty default artist set below, a file without
    // an artist gets a name that begins with a bar.
    options.Klucz = "%1|%2|%3|%4|%5|%6|%7";
    options.Artysta = "";
    Add("both.mp3", Mp3Bytes(both));
    Add("v24.mp3", Mp3Bytes(v24));
    Add("v1.mp3", Mp3Bytes(v1Only));
    Add("Untagged.Mp3", Mp3Bytes(noTag));
    Add("noaudio.mp3", Mp3Bytes(noAudio));
    Add("vbr.mp3", Mp3Bytes(vbr));
    Add("track.mp3", Mp3Bytes(track));
    // Listed without being written, so the run meets a file it can't open. Its row gets its own
    // name back and the run goes on.
    AddFileToList(list, temp / "missing.mp3");
    Run();
    EXPECT_EQ(Suggestions(), (std::vector<std::string>{
                                 "A|Bez tytułu|Bez tytułu|0|0000|Nieznany|128CBR",  // ID3v1 not consulted
                                 "A|T|Bez tytułu|0|0000|Nieznany|128CBR",          // v2.4 read by default
                                 "AC_DC|Title|Album|5|1999|Nieznany|128CBR",
                                 "Untagged",
                                 "noaudio",
                                 "|Bez tytułu|Bez tytułu|0|0000|Nieznany|192VBR",
                                 "|Bez tytułu|Bez tytułu|7|1999|Rock|128CBR",
                                 "missing",
                             }));
    // Version 3 only: the v2.4 tag gives the defaults, and still keeps the ID3v1 tag out.
    options.WszystkieWersje = false;
    Run();
    // The artist is gone as well as the title: with the frames unread the result is all defaults,
    // and the ID3v1 texts "A1" and "T1" do not step in.
    EXPECT_EQ(Suggestions()[1], "|Bez tytułu|Bez tytułu|0|0000|Nieznany|128CBR");
}

TEST_F(Suggest, AKeyWithoutPlaceholdersNamesEveryTaggedFileAlike)
{
    // Two files may get the same suggestion, as making names does not check for duplicates. The
    // untagged file is not given the key's text and keeps its own name.
    options.Klucz = "same";
    Add("a.mp3", test::TaggedMp3("A", "T"));
    Add("b.mp3", Mp3Bytes(Mp3File{}));
    Run();
    EXPECT_EQ(Suggestions(), (std::vector<std::string>{"same", "b"}));
}

TEST_F(Suggest, EveryRowIsOverwrittenAndTheSelectionStays)
{
    Add("a.mp3", test::TaggedMp3("A", "T"));
    Add("b.mp3", test::TaggedMp3("B", "U"));
    Add("c.mp3", test::TaggedMp3("C", "V"));
    list.SetSelected(1, true);
    list.SetSuggestedName(0, "edited by hand");
    Run();
    EXPECT_EQ(Suggestions(), (std::vector<std::string>{"A - T", "B - U", "C - V"}));
    EXPECT_EQ(list.SelectedCount(), 1u);
    EXPECT_TRUE(list.Row(1).Selected);
    EXPECT_EQ(progress.Calls, (std::vector<std::string>{"min 0", "max 2", "position 0", "position 1", "position 2",
                                                        "position 3"}));
}

TEST_F(Suggest, ARunReportsItsNamesOnce)
{
    Add("a.mp3", test::TaggedMp3("A", "T"));
    Add("b.mp3", test::TaggedMp3("B", "U"));
    test::RecordingObserver observer(list);
    // Set after the files are added, so the recorded events are those of the run alone: one report
    // for the whole range of rows instead of one per file.
    list.SetObserver(&observer);
    Run();
    EXPECT_EQ(observer.Events, (std::vector<std::string>{"names 0-1"}));
}

TEST_F(Suggest, AnEmptyKeyShowsItsMessageAndTouchesNothing)
{
    Add("a.mp3", test::TaggedMp3("A", "T"));
    list.SetSuggestedName(0, "kept");
    options.Klucz = "";
    Run();
    EXPECT_EQ(messages.Notices, (std::vector<TNotice>{TNotice::NoKey}));
    EXPECT_EQ(Suggestions(), (std::vector<std::string>{"kept"}));
    // The key is checked before any progress is reported, so a refused run leaves neither a
    // started progress bar nor a changed row.
    EXPECT_TRUE(progress.Calls.empty());
}

TEST_F(Suggest, AKeyOfBlanksIsUsed)
{
    Add("a.mp3", test::TaggedMp3("A", "T"));
    options.Klucz = " ";
    Run();
    EXPECT_EQ(Suggestions(), (std::vector<std::string>{" "}));
}

TEST_F(Suggest, AnEmptyListDoesNothingEvenWithoutKey)
{
    // With no rows the run ends before it looks at the key; otherwise the empty key would bring up
    // the NoKey notice, as it does when the list has a file.
    options.Klucz = "";
    Run();
    EXPECT_TRUE(messages.Notices.empty());
    EXPECT_TRUE(progress.Calls.empty());
}

TEST_F(Suggest, TheAnalysisUsesTheExactPath)
{
    // On a case-sensitive file system the lower-cased folder names no file.
    Add("Folder/Song.MP3", test::TaggedMp3("A", "T"));
    // Guards the test itself: if the path were already equal to the lower-cased one, the run would
    // succeed either way and prove nothing.
    ASSERT_NE(list.Row(0).BaseFolder + "song.mp3", list.Row(0).Path);
    Run();
    EXPECT_EQ(Suggestions(), (std::vector<std::string>{"A - T"}));
}

}  // namespace

namespace {

using test::IlstItem;
using test::VorbisCommentBody;

// The literal is split after \xA9 because a hex escape takes every hex digit that follows, and the
// "A" of "ART" would be read as part of it. The track number is the second 16-bit number of its
// item, after two bytes of zero.
const std::string M4aItems = IlstItem("\xA9" "ART", 1, "Zespół") + IlstItem("\xA9" "nam", 1, "Noc") +
                             IlstItem("trkn", 0, test::Big16(0) + test::Big16(9) + test::Big32(0)) +
                             IlstItem("gnre", 0, test::Big16(9));
// The rate of 96000 given here is what the naming test expects as "96CBR", and the last test
// expects its origin to be ConstantRate.
const std::string M4aTrack = test::Track("soun", 1000, 10000, "mp4a", test::Esds(0x40, 96000, 96000));

TEST_F(Suggest, FilesOfTheOtherFormatsAreNamedByTheirTagsByTheSameRules)
{
    options.Klucz = "%1 - %2 [%3, %4, %5, %6, %7]";
    // One comment block exercises several rules: the tab in the title becomes an underscore,
    // "07/10" gives track 7, the date gives its year, the genre ".." becomes "__", and of the two
    // artists the first is used.
    const std::string comment = VorbisCommentBody(
        "v", {"ARTIST=AC/DC", "TITLE=Back\tin black", "TRACKNUMBER=07/10", "DATE=1980-07-25", "GENRE=..", "ARTIST=No"});
    // 10000 samples at 1000 Hz last ten seconds, and 30000 bytes of audio are 240000 bits, so the
    // average is 24 kbit/s: the "24VBR" expected below.
    AddOfItsFormat("a.FLAC", test::FlacFile({{test::FlacStreamInfo, test::StreamInfoBody(1000, 2, 16, 10000)},
                                              {test::FlacComment, comment}},
                                             std::string(30000, 'f')));
    AddOfItsFormat("b.ogg", test::OggVorbisFile(comment, 44100, 441000));
    // The s suffix makes a std::string that keeps the text after the zero byte. Filling %1 then
    // cuts the name right after "A", so the title and the whole bracket of the key are lost.
    AddOfItsFormat("c.opus", test::OggOpusFile(VorbisCommentBody("v", {"TITLE=Ta", "ARTIST=A\0xyz"s}), 0, 480000));
    AddOfItsFormat("d.m4a", test::M4aFile(M4aTrack + test::UdtaWithItems(M4aItems)));
    Run();
    EXPECT_EQ(Suggestions(), (std::vector<std::string>{
                                 "AC_DC - Back_in black [Bez tytułu, 7, 1980, __, 24VBR]",
                                 "AC_DC - Back_in black [Bez tytułu, 7, 1980, __, 3VBR]",
                                 "A",  // the zero byte ends the name
                                 "Zespół - Noc [Bez tytułu, 9, 0000, Jazz, 96CBR]",  // gnre 9: ID3v1's 8
                             }));
}

TEST_F(Suggest, AFileOfAnotherFormatWithoutItsStreamOrTagKeepsItsName)
{
    const std::string comment = VorbisCommentBody("v", {"ARTIST=A", "TITLE=T"});
    AddOfItsFormat("untagged.flac", test::FlacFile({{test::FlacStreamInfo, test::StreamInfoBody(44100, 2, 16, 1)}}));
    // This content would name an MP3 file "A - T", but it is listed as FLAC and its ID3v2 tag is
    // not used. The next file has a good comment block and still keeps its name, because the
    // stream information is absent; a name needs both.
    AddOfItsFormat("not-flac.flac", test::TaggedMp3("A", "T"));
    AddOfItsFormat("no-streaminfo.flac", test::FlacFile({{test::FlacComment, comment}}));
    AddOfItsFormat("tagged.flac", test::FlacFile({{test::FlacStreamInfo, test::StreamInfoBody(44100, 2, 16, 1)},
                                                  {test::FlacComment, comment}}));
    Run();
    EXPECT_EQ(Suggestions(), (std::vector<std::string>{"untagged", "not-flac", "no-streaminfo", "A - T"}));
}

TEST(ChooseValuesOfFormats, EachValueSaysWhichFieldGaveItOrWhyNoneDid)
{
    TempDir temp;
    const std::string ogg = temp / "a.ogg";
    const std::string m4a = temp / "a.m4a";
    WriteFile(ogg, test::OggVorbisFile(VorbisCommentBody("v", {"ARTIST=A", "TITLE="}), 44100, 44100));
    // The title is a single blank, which counts as an empty atom below, and there is no artist
    // atom at all. This gives the two different reasons for a default.
    WriteFile(m4a, test::M4aFile(M4aTrack + test::UdtaWithItems(IlstItem("\xA9" "nam", 1, " "))));
    TFileAnalysis analysis;
    ASSERT_TRUE(analysis.Analyze(ogg, TFileFormat::Ogg));
    // The analysis object is used again for the later files, so the sources must be asked for
    // before the next call of Analyze. Values follows the order of the placeholders from index 0:
    // artist first, bit rate at 6.
    TValueChoice choice = ChooseSources(analysis);
    EXPECT_EQ(choice.Name, TNameSource::VorbisComment);
    EXPECT_EQ(choice.Values[0], (TValueSource{TValueOrigin::Comment, TDefaultReason::None, {}, "ARTIST"}));
    EXPECT_EQ(choice.Values[1], (TValueSource{TValueOrigin::Default, TDefaultReason::EmptyComment, {}, "TITLE"}));
    EXPECT_EQ(choice.Values[2], (TValueSource{TValueOrigin::Default, TDefaultReason::NoComment, {}, "ALBUM"}));
    EXPECT_EQ(choice.Values[6].Origin, TValueOrigin::StreamAverage);

    ASSERT_TRUE(analysis.Analyze(m4a, TFileFormat::M4a));
    choice = ChooseSources(analysis);
    EXPECT_EQ(choice.Name, TNameSource::Mp4Tag);
    EXPECT_EQ(choice.Values[0], (TValueSource{TValueOrigin::Default, TDefaultReason::NoAtom, {}, "©ART"}));
    EXPECT_EQ(choice.Values[1], (TValueSource{TValueOrigin::Default, TDefaultReason::EmptyAtom, {}, "©nam"}));
    EXPECT_EQ(choice.Values[6].Origin, TValueOrigin::ConstantRate);

    // An Ogg file read as FLAC is no FLAC stream; a missing file can't be read.
    EXPECT_TRUE(analysis.Analyze(ogg, TFileFormat::Flac));
    // Analyze returned true because the file could be read; that it holds no stream of the wanted
    // format shows only in the source. An unreadable file makes Analyze return false and has a
    // source of its own.
    EXPECT_EQ(ChooseSources(analysis).Name, TNameSource::NoStream);
    EXPECT_FALSE(analysis.Analyze(temp / "missing.opus", TFileFormat::Opus));
    EXPECT_EQ(ChooseSources(analysis).Name, TNameSource::FileUnreadable);
    EXPECT_TRUE(KeepsItsName(TNameSource::NoStream));
    EXPECT_FALSE(KeepsItsName(TNameSource::Mp4Tag));
}

}  // namespace
}  // namespace sonikor
