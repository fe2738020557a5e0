/*
 * Feeds the same bytes to the ID3v1 block decoder and to the path-based reader, and checks the
 * decoded fields and the results of both.
 */
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "audio/ID3v1.h"
#include "fuzz/MemoryFile.h"
#include "platform/AnsiText.h"

using namespace sonikor;

// The block decoder on the first 128 bytes, and ReadTag on the whole input as a file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::MemoryFile file;
    if (size >= ID3v1BlockSize) {
        std::array<std::uint8_t, ID3v1BlockSize> block{};
        std::memcpy(block.data(), data, block.size());
        TID3v1 tag;
        DecodeID3v1Block(block, tag);
        for (const std::string* text : {&tag.Title, &tag.Artist, &tag.Album, &tag.Year, &tag.Comment}) {
            fuzz::Require(platform::IsValidUtf8(*text), "ID3v1 text is UTF-8");
        }
        // Checked against the raw input, so the decoder can't vouch for itself.
        fuzz::Require(tag.Found == (std::memcmp(data, "TAG", 3) == 0), "Found means TAG");
        fuzz::Require(tag.Version == 1 || tag.Version == 2, "version 1 or 2");
        (void)tag.GenreName();
    }
    file.Fill(data, size);
    TID3v1 tag;
    const bool result = tag.ReadTag(file.Path());
    // True means only that a whole block could be read: 128 bytes without "TAG" still give true,
    // with Found telling the difference.
    fuzz::Require(result == (size >= ID3v1BlockSize), "read when 128 bytes are there");
    return 0;
}
