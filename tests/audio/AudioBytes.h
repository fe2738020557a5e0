#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace sonikor::test {

// Bytes of a file under test, written out one by one in the tests.
std::string Bytes(std::initializer_list<unsigned> values);

// An ID3v2 header with the size as four seven-bit bytes (the tag less its header).
std::string TagHeader(std::uint8_t version, std::uint32_t size, std::uint8_t flags = 0);
// An ID3v2 header whose size bytes are given as they stand.
std::string TagHeaderWithSizeBytes(std::uint8_t version, std::initializer_list<unsigned> sizeBytes);
// A version 3 frame: identifier, 32-bit big-endian data size, two zero flag bytes, data.
std::string Frame(std::string_view id, std::string_view data);
// A tag header followed by the frames, whose size is exactly that of the frames.
std::string Tag3(std::string_view frames);
std::string Tag(std::uint8_t version, std::string_view frames, std::uint8_t flags = 0);

// Four seven-bit bytes, most significant first.
std::string Syncsafe(std::uint32_t value);
// A version 4 frame: identifier, syncsafe data size, a zero status byte, the format flags, data.
std::string Frame4(std::string_view id, std::string_view data, std::uint8_t formatFlags = 0);
// A version 2 frame: three-letter identifier, 24-bit big-endian data size, data.
std::string Frame2(std::string_view id, std::string_view data);
// Unsynchronised bytes: a zero byte after each 0xFF that is followed by a zero, by a byte of
// 0xE0 or more, or by nothing.
std::string Unsynchronise(std::string_view bytes);

// An ID3v1 block: "TAG", then the fields at their places, zero-padded.
struct Id3v1Fields {
    std::string Title, Artist, Album, Year, Comment;
    std::uint8_t Mark = 0;   // byte 125
    std::uint8_t Track = 0;  // byte 126
    std::uint8_t Genre = 0;
};
std::string Id3v1Block(const Id3v1Fields& fields);

// Four header bytes followed by zero bytes up to length.
std::string MpegFrame(std::uint32_t header, std::size_t length);
// count frames of MpegFrame(header, length) one after the other.
std::string MpegFrames(std::uint32_t header, std::size_t length, std::size_t count);

// MPEG 1 Layer III, 128 kbit/s, 44100 Hz, no CRC, unpadded, stereo: 417-byte frames.
inline constexpr std::uint32_t Mpeg1Layer3At128 = 0xFFFB9000;
inline constexpr std::size_t Mpeg1Layer3At128Size = 417;

// UTF-16LE of UTF-8 text (tests keep to the Basic Multilingual Plane).
std::string Utf16Le(std::string_view utf8);
std::string Utf16Be(std::string_view utf8);

}  // namespace sonikor::test
