/*
 * Assembles FLAC, Ogg and MP4 test files as byte strings, from the inside out: a body is finished
 * first, since the size written in front of it is taken from it. Little and Big turn numbers into
 * bytes for all three formats. Ogg packets pass through OggPages, which cuts them into lacing
 * segments and pages, while MP4 structures are nested through Atom. Arguments are not checked, so
 * callers have to keep values within the width of their fields.
 */
#include "tests/audio/FormatBuilders.h"

#include <algorithm>

namespace sonikor::test {
namespace {

// Least significant byte first. Bits above the width are dropped; bytes may be at most 8, as
// shifting a 64-bit value by 64 is undefined.
std::string Little(std::uint64_t value, std::size_t bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

std::string Big(std::uint64_t value, std::size_t bytes)
{
    std::string out;
    // The test comes before the decrement, so the unsigned index runs from bytes - 1 down to 0:
    // 0x1234 in 3 bytes gives 00 12 34.
    for (std::size_t i = bytes; i-- > 0;) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

// The number of lacing values goes into one byte, so a page holds at most 255. The checksum field
// is left zero, which suits a reader that does not verify it.
std::string OggPage(std::uint32_t serial, std::uint32_t sequence, std::int64_t granule, std::uint8_t flags,
                    const std::string& lacing, const std::string& body)
{
    return "OggS" + std::string(1, '\0') + std::string(1, static_cast<char>(flags)) +
           Little(static_cast<std::uint64_t>(granule), 8) + Little(serial, 4) + Little(sequence, 4) +
           std::string(4, '\0') + std::string(1, static_cast<char>(lacing.size())) + lacing + body;
}

}  // namespace

std::string Little32(std::uint32_t value) { return Little(value, 4); }
std::string Big16(std::uint16_t value) { return Big(value, 2); }
std::string Big32(std::uint32_t value) { return Big(value, 4); }
std::string Big64(std::uint64_t value) { return Big(value, 8); }

std::string VorbisCommentBody(std::string_view vendor, const std::vector<std::string>& fields)
{
    std::string body = Little32(static_cast<std::uint32_t>(vendor.size())) + std::string(vendor) +
                       Little32(static_cast<std::uint32_t>(fields.size()));
    for (const std::string& field : fields) {
        body += Little32(static_cast<std::uint32_t>(field.size())) + field;
    }
    return body;
}

std::string StreamInfoBody(std::uint32_t sampleRate, unsigned channels, unsigned bitsPerSample, std::uint64_t samples)
{
    // Block sizes 4096, frame sizes 14 and 3000; then the 64 bits of rate, channels, bits and
    // samples; a zero MD5.
    std::string body = Big(4096, 2) + Big(4096, 2) + Big(14, 3) + Big(3000, 3);
    // Rate takes the top 20 bits, channels less one 3, bits less one 5 and samples 36: 44100 Hz, 2
    // channels, 16 bits and 441000 samples pack to 0x0AC442F00006BAA8. Zero channels or bits would
    // wrap round and spill into the fields above.
    const std::uint64_t packed = std::uint64_t{sampleRate} << 44 | std::uint64_t{channels - 1} << 41 |
                                 std::uint64_t{bitsPerSample - 1} << 36 | (samples & 0xFFFFFFFFFull);
    return body + Big(packed, 8) + std::string(16, '\0');
}

std::string FlacFile(const std::vector<FlacBlock>& blocks, std::string_view audio, std::string_view id3v2)
{
    std::string file = std::string(id3v2) + "fLaC";
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const bool last = i + 1 == blocks.size();
        file += static_cast<char>(blocks[i].Type | (last ? 0x80 : 0));
        file += Big(blocks[i].Body.size(), 3) + blocks[i].Body;
    }
    return file + std::string(audio);
}

std::string OggPages(std::uint32_t serial, std::uint32_t& sequence, std::int64_t granule,
                     const std::vector<std::string>& packets, bool bos, std::size_t segmentsPerPage)
{
    // The lacing values of all packets, each with the bytes it stands for.
    std::vector<std::pair<std::uint8_t, std::string>> segments;
    for (const std::string& packet : packets) {
        std::size_t at = 0;
        // A value below 255 ends a packet, so 600 bytes give 255, 255, 90 and exactly 255 bytes
        // give 255, 0. An empty packet still gets a single 0.
        for (;;) {
            const std::size_t take = std::min<std::size_t>(255, packet.size() - at);
            segments.emplace_back(static_cast<std::uint8_t>(take), packet.substr(at, take));
            at += take;
            if (take < 255) {
                break;
            }
        }
    }
    std::string pages;
    bool continued = false;
    // segmentsPerPage must be from 1 to 255: with 0 no segment would be consumed, and above 255
    // the page's count byte would overflow.
    for (std::size_t first = 0; first < segments.size(); first += segmentsPerPage) {
        const std::size_t end = std::min(segments.size(), first + segmentsPerPage);
        std::string lacing;
        std::string body;
        for (std::size_t i = first; i < end; ++i) {
            lacing += static_cast<char>(segments[i].first);
            body += segments[i].second;
        }
        const std::uint8_t flags = static_cast<std::uint8_t>((continued ? 0x01 : 0) | (bos && first == 0 ? 0x02 : 0));
        pages += OggPage(serial, sequence++, granule, flags, lacing, body);
        // A page ending on 255 stops inside a packet. At 2 segments per page, a 600-byte packet
        // puts 255, 255 on one page and 90 on the next, which is flagged as continued.
        continued = segments[end - 1].first == 255;
    }
    return pages;
}

std::string VorbisIdentification(unsigned channels, std::uint32_t sampleRate, std::int32_t nominal)
{
    return "\x01vorbis" + Little32(0) + std::string(1, static_cast<char>(channels)) + Little32(sampleRate) +
           Little32(0) + Little32(static_cast<std::uint32_t>(nominal)) + Little32(0) + "\xB8\x01";
}

std::string VorbisCommentPacket(std::string_view body) { return "\x03vorbis" + std::string(body) + "\x01"; }

std::string OpusHead(unsigned channels, std::uint16_t preSkip, std::uint32_t inputRate)
{
    return "OpusHead\x01" + std::string(1, static_cast<char>(channels)) + Little(preSkip, 2) + Little32(inputRate) +
           Little(0, 2) + std::string(1, '\0');
}

std::string OpusTags(std::string_view body) { return "OpusTags" + std::string(body); }

namespace {

std::string OggFile(const std::string& identification, const std::vector<std::string>& headers, std::int64_t granule,
                    std::size_t audioBytes, std::size_t segmentsPerPage)
{
    const std::uint32_t serial = 0x5EC7;
    // Each OggPages call advances this through its reference, so page numbers run on through the
    // whole stream.
    std::uint32_t sequence = 0;
    std::string file = OggPages(serial, sequence, 0, {identification}, true);
    file += OggPages(serial, sequence, 0, headers, false, segmentsPerPage);
    // Two audio pages: the first with half the granule, the last with all of it.
    const std::string half(audioBytes / 2, 'a');
    file += OggPages(serial, sequence, granule / 2, {half});
    file += OggPages(serial, sequence, granule, {std::string(audioBytes - half.size(), 'b')});
    return file;
}

}  // namespace

std::string OggVorbisFile(std::string_view commentBody, std::uint32_t sampleRate, std::int64_t granule,
                          std::size_t audioBytes, std::size_t segmentsPerPage)
{
    return OggFile(VorbisIdentification(2, sampleRate), {VorbisCommentPacket(commentBody), "\x05vorbis setup"},
                   granule, audioBytes, segmentsPerPage);
}

std::string OggOpusFile(std::string_view commentBody, std::uint16_t preSkip, std::int64_t granule,
                        std::size_t audioBytes, std::size_t segmentsPerPage)
{
    return OggFile(OpusHead(2, preSkip), {OpusTags(commentBody)}, granule, audioBytes, segmentsPerPage);
}

std::string Atom(std::string_view type, std::string_view body)
{
    return Big32(static_cast<std::uint32_t>(8 + body.size())) + std::string(type) + std::string(body);
}

std::string LargeAtom(std::string_view type, std::string_view body)
{
    // A 32-bit size of 1 says that the real size follows the type in 64 bits, which makes the
    // header 16 bytes instead of 8.
    return Big32(1) + std::string(type) + Big64(16 + body.size()) + std::string(body);
}

std::string FullAtom(std::string_view type, std::uint8_t version, std::string_view body)
{
    return Atom(type, std::string(1, static_cast<char>(version)) + std::string(3, '\0') + std::string(body));
}

std::string IlstItem(std::string_view type, std::uint32_t kind, std::string_view payload)
{
    // The data atom has two words before its payload, so 6 bytes of text make a data atom of 22
    // bytes and an item of 30.
    return Atom(type, Atom("data", Big32(kind) + Big32(0) + std::string(payload)));
}

namespace {

std::string Times(std::string_view type, std::uint32_t timeScale, std::uint64_t duration, std::uint8_t version)
{
    // Version 1 widens the two times and the duration to 64 bits but not the time scale; any other
    // version keeps the low 32 bits of the duration.
    const std::string body = version == 1 ? Big64(0) + Big64(0) + Big32(timeScale) + Big64(duration)
                                          : Big32(0) + Big32(0) + Big32(timeScale) + Big32(static_cast<std::uint32_t>(duration));
    return FullAtom(type, version, body + std::string(8, '\0'));
}

}  // namespace

std::string Mvhd(std::uint32_t timeScale, std::uint64_t duration, std::uint8_t version)
{
    return Times("mvhd", timeScale, duration, version);
}

std::string Mdhd(std::uint32_t timeScale, std::uint64_t duration, std::uint8_t version)
{
    return Times("mdhd", timeScale, duration, version);
}

std::string Esds(std::uint8_t objectType, std::uint32_t maximum, std::uint32_t average)
{
    // Each descriptor states its length before its content, so the innermost is built first. One
    // length byte is enough below 128, as its high bit would mean that more follow; here config is
    // 17 bytes and es 25.
    const std::string config = std::string(1, static_cast<char>(objectType)) + "\x15" + Big(0, 3) + Big32(maximum) +
                               Big32(average) + "\x05\x02\x12\x10";
    const std::string decoder = "\x04" + std::string(1, static_cast<char>(config.size())) + config;
    const std::string es = Big16(1) + std::string(1, '\0') + decoder + "\x06\x01\x02";
    return FullAtom("esds", 0, "\x03" + std::string(1, static_cast<char>(es.size())) + es);
}

std::string Track(std::string_view handler, std::uint32_t timeScale, std::uint64_t duration, std::string_view codec,
                  std::string_view esds, std::uint16_t channels, std::uint32_t sampleRate)
{
    // The rate is 16.16 fixed point, so it must stay below 65536 Hz: 44100 fits, while 96000 would
    // lose its top bit and read as 30464.
    const std::string entry = Atom(codec, std::string(6, '\0') + Big16(1) + std::string(8, '\0') + Big16(channels) +
                                              Big16(16) + Big16(0) + Big16(0) + Big32(sampleRate << 16) +
                                              std::string(esds));
    const std::string stsd = FullAtom("stsd", 0, Big32(1) + entry);
    const std::string hdlr = FullAtom("hdlr", 0, Big32(0) + std::string(handler) + std::string(12, '\0'));
    const std::string minf = Atom("minf", Atom("stbl", stsd + Atom("stts", std::string(8, '\0'))));
    return Atom("trak", Atom("tkhd", std::string(84, '\0')) + Atom("mdia", Mdhd(timeScale, duration) + hdlr + minf));
}

std::string UdtaWithItems(std::string_view items)
{
    const std::string hdlr = FullAtom("hdlr", 0, Big32(0) + "mdirappl" + std::string(9, '\0'));
    // meta is a full atom, so its children begin after 4 bytes of version and flags, unlike those
    // of udta and ilst.
    return Atom("udta", FullAtom("meta", 0, hdlr + Atom("ilst", items)));
}

std::string M4aFile(std::string_view moovChildren, std::size_t audioBytes)
{
    return Atom("ftyp", "M4A " + Big32(0) + "M4A isommp42") + Atom("moov", moovChildren) +
           Atom("mdat", std::string(audioBytes, 'm'));
}

}  // namespace sonikor::test
