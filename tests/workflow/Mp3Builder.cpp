/*
 * Composes the bytes of a file by appending its parts in order: the ID3v2 tag at the start, the
 * audio frames, and the ID3v1 block at the very end, where readers look for it. The audio is a
 * valid frame header followed by zeros, enough for code that reads headers and tags.
 */
#include "tests/workflow/Mp3Builder.h"

#include <algorithm>

namespace sonikor::test {
namespace {

constexpr std::size_t FrameLength = 417;  // 144 * 128000 / 44100, no padding
constexpr unsigned char FrameHeader[] = {0xFF, 0xFB, 0x90, 0x00};
// The 4 header bytes plus 32 bytes of side information.
constexpr std::size_t XingOffset = 36;    // MPEG-1, not mono

// Overwrites four bytes in place, so out must already reach at + 4.
void PutBigEndian(std::string& out, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i) {
        out[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
    }
}

// Cuts or zero-fills to exactly length bytes, so the fields that follow keep their offsets. The
// cut counts bytes and can split a UTF-8 character.
std::string Field(const std::string& text, std::size_t length)
{
    std::string field = text.substr(0, length);
    field.resize(length, '\0');
    return field;
}

std::string Id3v2(const Mp3File& file)
{
    std::string frames;
    for (const auto& [id, text] : file.V2Frames) {
        // The six zeros hold four size bytes, filled in below, and two flag bytes; the zero after
        // them is the encoding byte.
        std::string frame = Field(id, 4) + std::string(6, '\0') + '\0' + text;
        // The size covers the encoding byte and the text but not the ten-byte frame header: "T"
        // gives 2.
        PutBigEndian(frame, 4, static_cast<std::uint32_t>(text.size() + 1));
        frames += frame;
    }
    frames += std::string(16, '\0');  // padding after the last frame
    const auto size = static_cast<std::uint32_t>(frames.size());
    std::string header = "ID3";
    header += static_cast<char>(file.V2Version);
    header += '\0';
    header += '\0';
    // The tag size is stored with seven bits to a byte: 300 becomes 0, 0, 2, 44. It counts frames
    // and padding but not this header.
    for (int shift = 21; shift >= 0; shift -= 7) {
        header += static_cast<char>((size >> shift) & 0x7F);
    }
    return header + frames;
}

std::string Id3v1(const Id3v1Fields& tag)
{
    std::string block = "TAG" + Field(tag.Title, 30) + Field(tag.Artist, 30) + Field(tag.Album, 30) +
                        Field(tag.Year, 4) + std::string(30, '\0');
    if (tag.Track != 0) {
        // A zero byte followed by a nonzero last comment byte marks a version 1.1 tag with a track
        // number. The sum is 126, the last byte before the genre.
        block[3 + 30 + 30 + 30 + 4 + 29] = static_cast<char>(tag.Track);
    }
    block += static_cast<char>(tag.Genre);
    return block;
}

}  // namespace

std::string Mp3Bytes(const Mp3File& file)
{
    std::string out = file.HasV2 ? Id3v2(file) : std::string();
    for (int i = 0; i < file.AudioFrames; ++i) {
        std::string frame(FrameLength, '\0');
        std::copy(std::begin(FrameHeader), std::end(FrameHeader), frame.begin());
        if (i == 0 && file.Xing) {
            frame.replace(XingOffset, 4, "Xing");
            PutBigEndian(frame, XingOffset + 4, 3);  // flags: frames and bytes present
            PutBigEndian(frame, XingOffset + 8, static_cast<std::uint32_t>(file.Xing->first));
            PutBigEndian(frame, XingOffset + 12, static_cast<std::uint32_t>(file.Xing->second));
        }
        if (i == file.AudioFrames - 1 && !file.Salt.empty()) {
            // At most 200 bytes go in at offset 200, so the frame keeps its length and the Xing
            // fields, which end at 52, stay intact even in a file of one frame.
            frame.replace(200, std::min<std::size_t>(file.Salt.size(), 200), file.Salt.substr(0, 200));
        }
        out += frame;
    }
    if (file.V1) {
        out += Id3v1(*file.V1);
    }
    return out;
}

std::string TaggedMp3(const std::string& artist, const std::string& title, const std::string& salt)
{
    Mp3File file;
    file.HasV2 = true;
    file.V2Frames = {{"TPE1", artist}, {"TIT2", title}};
    file.Salt = salt;
    return Mp3Bytes(file);
}

}  // namespace sonikor::test
