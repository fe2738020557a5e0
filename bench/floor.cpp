// The floor of the suggestion's own I/O on one thread, over the files of the bare readdir walk.
// Prints a line per file.
//   floor [--mode least|readers] [--read-ahead] [--window BYTES] [--fill BYTES] FOLDER...
// least (the default): one open, one size, the window (the whole file when it fits, else the
// head), the last 128 bytes, one close: the least one analysis can do (LeastReads.h).
// readers: exactly the opens, seeks and reads that the tag readers and the analyser make when
// each opens the file by name, through the same buffered reader, and nothing else (no decoding
// beyond what picks the next read).

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LeastReads.h"
#include "TreeWalk.h"
#include "platform/FileReader.h"

namespace {

using sonikor::platform::FileReader;

constexpr std::size_t SearchBlock = 3458;
constexpr std::array<const char*, 7> KeptFrames{"TIT2", "TPE1", "TALB", "TRCK", "TYER", "TCON", "COMM"};

bool IsKept(const unsigned char* id)
{
    for (const char* kept : KeptFrames) {
        if (std::memcmp(id, kept, 4) == 0) {
            return true;
        }
    }
    return false;
}

// A cheap stand-in for the frame search: is there an 11-bit frame sync anywhere in the block?
bool HasSync(const unsigned char* block, std::int64_t length)
{
    for (std::int64_t i = 0; i + 1 < length; ++i) {
        if (block[i] == 0xFF && (block[i + 1] & 0xE0) == 0xE0) {
            return true;
        }
    }
    return false;
}

// Returns the bytes of the last TIT2 frame read, so the work can't be optimised away.
std::string ReadFile(FileReader& reader, const std::string& path)
{
    std::string title;
    std::int64_t size = 0;

    // ID3v1: the last 128 bytes.
    unsigned char v1[128];
    if (!reader.Open(path) || !reader.Size(size) || size < 128 || !reader.Seek(size - 128) ||
        reader.Read(v1, sizeof v1) != 128) {
        reader.Close();
        return title;
    }
    reader.Close();

    // ID3v2 header.
    unsigned char header[10];
    if (!reader.Open(path) || reader.Read(header, sizeof header) != 10 || !reader.Size(size)) {
        reader.Close();
        return title;
    }
    reader.Close();
    std::int64_t tagSize = 0;
    if (std::memcmp(header, "ID3", 3) == 0) {
        tagSize = (std::int64_t{header[6]} << 21) + (std::int64_t{header[7]} << 14) + (std::int64_t{header[8]} << 7) +
                  std::int64_t{header[9]} + 10;
        if (tagSize > size) {
            tagSize = 0;
        }
    }

    // The frame walk of a version 3 tag: every frame header, and the value of the kept frames.
    if (header[3] == 3 && tagSize > 0 && reader.Open(path) && reader.Seek(10)) {
        std::int64_t position = 10;
        unsigned char value[250];
        while (position < tagSize && position < size) {
            unsigned char frame[10];
            if (reader.Read(frame, sizeof frame) != 10) {
                break;
            }
            const std::int64_t dataSize = (std::int64_t{frame[4]} << 24) | (std::int64_t{frame[5]} << 16) |
                                          (std::int64_t{frame[6]} << 8) | std::int64_t{frame[7]};
            const std::int64_t dataStart = position + 10;
            if (IsKept(frame)) {
                const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(dataSize, 249));
                if (reader.Read(value, wanted) != static_cast<std::int64_t>(wanted)) {
                    break;
                }
                if (std::memcmp(frame, "TIT2", 4) == 0) {
                    title.assign(reinterpret_cast<const char*>(value), wanted);
                }
            }
            position = dataStart + dataSize;
            if (!reader.Seek(position)) {
                break;
            }
        }
    }
    reader.Close();

    // The analyser: one block behind the tag, a second from the middle when the first holds no frame.
    unsigned char block[SearchBlock];
    if (reader.Open(path) && reader.Size(size) && reader.Seek(tagSize)) {
        const std::int64_t got = reader.Read(block, sizeof block);
        if (got == static_cast<std::int64_t>(SearchBlock) && !HasSync(block, got) && reader.Seek((size - tagSize) / 2)) {
            reader.Read(block, sizeof block);
        }
    }
    reader.Close();
    return title;
}

}  // namespace

int main(int argc, char** argv)
{
    bool least = true;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--mode") == 0) {
        least = std::strcmp(argv[2], "readers") != 0;
        first = 3;
    }
    bench::WindowShape shape;
    first = bench::ParseWindow(argc, argv, first, shape);
    std::vector<std::string> paths;
    for (int i = first; i < argc; ++i) {
        bench::WalkMp3(argv[i], paths);
    }
    static char outBuffer[1 << 16];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
    FileReader reader;
    std::vector<unsigned char> window;
    for (const std::string& path : paths) {
        const std::string title =
            least ? std::to_string(bench::ReadLeast(path, window, shape)) : ReadFile(reader, path);
        std::fwrite(path.data(), 1, path.size(), stdout);
        std::fputc('\t', stdout);
        std::fwrite(title.data(), 1, title.size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
