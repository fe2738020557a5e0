#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Small files of the formats beyond MP3, built byte by byte for the readers' tests.
namespace sonikor::test {

std::string Little32(std::uint32_t value);
std::string Big16(std::uint16_t value);
std::string Big32(std::uint32_t value);
std::string Big64(std::uint64_t value);

// A Vorbis comment: the vendor, the number of fields and each "NAME=value" with its length.
std::string VorbisCommentBody(std::string_view vendor, const std::vector<std::string>& fields);

// FLAC: a metadata block (its header: the last flag, the type, a 24-bit length) and a file.
struct FlacBlock {
    std::uint8_t Type = 0;
    std::string Body;
};
inline constexpr std::uint8_t FlacStreamInfo = 0;
inline constexpr std::uint8_t FlacPadding = 1;
inline constexpr std::uint8_t FlacComment = 4;
inline constexpr std::uint8_t FlacPicture = 6;
// The 34 bytes of STREAMINFO.
std::string StreamInfoBody(std::uint32_t sampleRate, unsigned channels, unsigned bitsPerSample, std::uint64_t samples);
// "fLaC", the blocks (the last one flagged so), the audio; an ID3v2 tag before it all when given.
std::string FlacFile(const std::vector<FlacBlock>& blocks, std::string_view audio = "frames",
                     std::string_view id3v2 = {});

// Ogg: the pages of one stream that carry packets, each page holding up to segmentsPerPage
// lacing values (a packet goes on over the next page, flagged as continued). Every page gets the
// granule position given; the first of a stream's pages is flagged as its first when bos is set.
std::string OggPages(std::uint32_t serial, std::uint32_t& sequence, std::int64_t granule,
                     const std::vector<std::string>& packets, bool bos = false, std::size_t segmentsPerPage = 255);
std::string VorbisIdentification(unsigned channels, std::uint32_t sampleRate, std::int32_t nominal = 128000);
std::string VorbisCommentPacket(std::string_view body);
std::string OpusHead(unsigned channels, std::uint16_t preSkip, std::uint32_t inputRate = 48000);
std::string OpusTags(std::string_view body);
// A whole Ogg file: identification, comment (and for Vorbis a setup packet), then audio pages
// of which the last has granule.
std::string OggVorbisFile(std::string_view commentBody, std::uint32_t sampleRate, std::int64_t granule,
                          std::size_t audioBytes = 4000, std::size_t segmentsPerPage = 255);
std::string OggOpusFile(std::string_view commentBody, std::uint16_t preSkip, std::int64_t granule,
                        std::size_t audioBytes = 4000, std::size_t segmentsPerPage = 255);

// MP4: an atom of 32-bit size, one of 64-bit size, and the atoms the reader walks.
std::string Atom(std::string_view type, std::string_view body);
std::string LargeAtom(std::string_view type, std::string_view body);
std::string FullAtom(std::string_view type, std::uint8_t version, std::string_view body);
// An ilst item: its type ("\xA9" "ART") holding one data atom of a kind (1 UTF-8, 2 UTF-16, 0 data).
std::string IlstItem(std::string_view type, std::uint32_t kind, std::string_view payload);
std::string Mvhd(std::uint32_t timeScale, std::uint64_t duration, std::uint8_t version = 0);
std::string Mdhd(std::uint32_t timeScale, std::uint64_t duration, std::uint8_t version = 0);
std::string Esds(std::uint8_t objectType, std::uint32_t maximum, std::uint32_t average);
// A trak of a handler ("soun") with its mdhd and one sample entry of codec with esds.
std::string Track(std::string_view handler, std::uint32_t timeScale, std::uint64_t duration,
                  std::string_view codec = "mp4a", std::string_view esds = {}, std::uint16_t channels = 2,
                  std::uint32_t sampleRate = 44100);
// moov/udta/meta/ilst holding the items.
std::string UdtaWithItems(std::string_view items);
// ftyp "M4A ", moov with the children, then mdat with the audio bytes.
std::string M4aFile(std::string_view moovChildren, std::size_t audioBytes = 1000);

}  // namespace sonikor::test
