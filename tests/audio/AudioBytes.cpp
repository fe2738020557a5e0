/*
 * Builds the byte strings that the audio tests write to files or hand straight to the decoders.
 * The pieces are joined by concatenation: frames are built first, then a tag header goes in front
 * of them with a size counted from their bytes. The header size and the flags can also be given by
 * the caller, so a test can build a tag whose header doesn't agree with what follows it.
 */
#include "tests/audio/AudioBytes.h"

#include <stdexcept>

namespace sonikor::test {
namespace {

std::string BigEndian(std::uint32_t value)
{
    return Bytes({value >> 24, (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF});
}

// The lead byte alone gives the length of a sequence, and at() throws std::out_of_range when the
// text ends inside one. For example C5 BC gives (5 << 6) | 0x3C = 0x17C.
std::u32string CodePoints(std::string_view utf8)
{
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : length == 2 ? (b & 0x1Fu) : length == 3 ? (b & 0x0Fu) : (b & 0x07u);
        for (std::size_t k = 1; k < length; ++k) {
            c = (c << 6) | (static_cast<unsigned char>(utf8.at(i + k)) & 0x3Fu);
        }
        out += c;
        i += length;
    }
    return out;
}

std::string Utf16(std::string_view utf8, bool bigEndian)
{
    std::string out;
    for (const char32_t c : CodePoints(utf8)) {
        // A larger code point would need a surrogate pair, while the code below writes one
        // two-byte unit for each code point.
        if (c > 0xFFFF) {
            throw std::invalid_argument("Utf16: outside the Basic Multilingual Plane");
        }
        const auto high = static_cast<char>(c >> 8);
        const auto low = static_cast<char>(c & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

}  // namespace

std::string Bytes(std::initializer_list<unsigned> values)
{
    std::string out;
    for (const unsigned value : values) {
        out += static_cast<char>(value);
    }
    return out;
}

std::string TagHeader(std::uint8_t version, std::uint32_t size, std::uint8_t flags)
{
    // The empty list leaves a header of six bytes, so the flags are its last byte and the size can
    // simply be appended.
    std::string header = TagHeaderWithSizeBytes(version, {});
    header[5] = static_cast<char>(flags);
    return header + Syncsafe(size);
}

// Keeps the low 28 bits, seven to a byte: 257 becomes 00 00 02 01.
std::string Syncsafe(std::uint32_t value)
{
    return Bytes({(value >> 21) & 0x7F, (value >> 14) & 0x7F, (value >> 7) & 0x7F, value & 0x7F});
}

std::string TagHeaderWithSizeBytes(std::uint8_t version, std::initializer_list<unsigned> sizeBytes)
{
    return "ID3" + Bytes({version, 0, 0}) + Bytes(sizeBytes);
}

std::string Frame(std::string_view id, std::string_view data)
{
    return std::string(id) + BigEndian(static_cast<std::uint32_t>(data.size())) + Bytes({0, 0}) + std::string(data);
}

std::string Tag3(std::string_view frames) { return Tag(3, frames); }

std::string Tag(std::uint8_t version, std::string_view frames, std::uint8_t flags)
{
    return TagHeader(version, static_cast<std::uint32_t>(frames.size()), flags) + std::string(frames);
}

std::string Frame4(std::string_view id, std::string_view data, std::uint8_t formatFlags)
{
    return std::string(id) + Syncsafe(static_cast<std::uint32_t>(data.size())) + Bytes({0, formatFlags}) + std::string(data);
}

std::string Frame2(std::string_view id, std::string_view data)
{
    // Three bytes hold sizes up to 16777215.
    const auto size = static_cast<std::uint32_t>(data.size());
    return std::string(id) + Bytes({(size >> 16) & 0xFF, (size >> 8) & 0xFF, size & 0xFF}) + std::string(data);
}

std::string Unsynchronise(std::string_view bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += bytes[i];
        // Has to be tested before bytes[i + 1] is looked at, which doesn't exist for the last
        // byte.
        const bool last = i + 1 == bytes.size();
        if (static_cast<unsigned char>(bytes[i]) == 0xFF &&
            (last || bytes[i + 1] == 0 || static_cast<unsigned char>(bytes[i + 1]) >= 0xE0)) {
            out += '\0';
        }
    }
    return out;
}

std::string Id3v1Block(const Id3v1Fields& fields)
{
    std::string block(128, '\0');
    block.replace(0, 3, "TAG");
    // Text isn't cut to the width of its field, so callers keep to 30 bytes, or 4 for the year.
    // Bytes 125 to 127 are stored after the comment and so replace what a long comment put there.
    const auto put = [&](std::size_t offset, const std::string& text) { block.replace(offset, text.size(), text); };
    put(3, fields.Title);
    put(33, fields.Artist);
    put(63, fields.Album);
    put(93, fields.Year);
    put(97, fields.Comment);
    block[125] = static_cast<char>(fields.Mark);
    block[126] = static_cast<char>(fields.Track);
    block[127] = static_cast<char>(fields.Genre);
    // replace() lengthens the block when a comment reaches past its end.
    block.resize(128);
    return block;
}

std::string MpegFrame(std::uint32_t header, std::size_t length)
{
    std::string frame = BigEndian(header);
    // A length below four cuts the header as well.
    frame.resize(length, '\0');
    return frame;
}

std::string MpegFrames(std::uint32_t header, std::size_t length, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += MpegFrame(header, length);
    }
    return out;
}

std::string Utf16Le(std::string_view utf8) { return Utf16(utf8, false); }
std::string Utf16Be(std::string_view utf8) { return Utf16(utf8, true); }

}  // namespace sonikor::test
