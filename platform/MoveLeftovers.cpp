/*
 * Makes the names a move gives its temporary files, and tells later whether a file found on disk
 * is such a leftover. The name functions work on text alone: one joins stem, marker, attempt
 * number and extension, the other finds the marker and takes the rest apart again. The two must
 * agree on that form, so a change to one needs the same change to the other. The partial copy test
 * goes by the files themselves, their entries first and then their bytes.
 */
#include "platform/MoveLeftovers.h"

#include <algorithm>
#include <array>

#include "platform/FileInfo.h"
#include "platform/FileReader.h"
#include "platform/Path.h"
#include "platform/Utf8.h"

namespace sonikor::platform {

std::string TemporaryMoveName(std::string_view originalName, std::string_view newExtension, std::string_view marker,
                              int attempt)
{
    constexpr std::size_t MaxName = 255;
    std::string suffix(marker);
    // Attempts count from 0: the first has no number, attempt 1 gives "-2" and attempt 99 gives
    // "-100", the highest IsTemporaryMoveName accepts.
    if (attempt > 0) {
        suffix += "-" + std::to_string(attempt + 1);
    }
    suffix += newExtension;
    std::string_view stem = originalName.substr(0, originalName.size() - Extension(originalName).size());
    if (stem.size() + suffix.size() > MaxName) {
        // Cut on a whole character, never inside one.
        const std::size_t room = suffix.size() < MaxName ? MaxName - suffix.size() : 0;
        // With the suffix ".sonikor-copy.mp3" (17 bytes) room is 238; a two-byte character
        // starting at 237 would end at 239, so the cut stays at 237.
        std::size_t cut = 0;
        while (cut < stem.size()) {
            const std::size_t next = cut + DecodeUtf8(stem, cut).Length;
            if (next > room) {
                break;
            }
            cut = next;
        }
        stem = stem.substr(0, cut);
    }
    return std::string(stem) + suffix;
}

namespace {

// name.rfind(marker) for a marker that begins with a dot: it is looked for only at the name's few
// dots, not compared at every place, since every listed name is asked about.
std::size_t LastPlaceOf(std::string_view marker, std::string_view name) noexcept
{
    static_assert(MoveMarker.front() == '.' && CopyMarker.front() == '.');
    for (std::size_t at = name.rfind('.'); at != std::string_view::npos; at = name.rfind('.', at - 1)) {
        if (name.substr(at).starts_with(marker)) {
            return at;
        }
        // From position 0, at - 1 would wrap round and the search would start again from the
        // name's end, without end.
        if (at == 0) {
            break;
        }
    }
    return std::string_view::npos;
}

}  // namespace

bool IsTemporaryMoveName(std::string_view name)
{
    for (const std::string_view marker : {MoveMarker, CopyMarker}) {
        const std::size_t at = LastPlaceOf(marker, name);
        if (at == std::string_view::npos) {
            continue;
        }
        std::string_view rest = name.substr(at + marker.size());
        // "-2" ... "-100": the attempts after the first.
        if (rest.size() > 1 && rest[0] == '-' && rest[1] >= '1' && rest[1] <= '9') {
            std::size_t digits = 1;
            int attempt = 0;
            // Reads three digits at most: "-1000" gives 100 and leaves "0", which is no extension
            // and is refused below.
            while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && digits <= 3) {
                attempt = attempt * 10 + (rest[digits] - '0');
                ++digits;
            }
            if (attempt < 2 || attempt > TemporaryMoveNameAttempts) {
                continue;
            }
            rest.remove_prefix(digits);
        }
        // Then the new name's extension, or none.
        if (rest.empty() || (rest[0] == '.' && rest.find('.', 1) == std::string_view::npos)) {
            return true;
        }
    }
    return false;
}

bool IsMoveLeftover(const std::string& path) noexcept
{
    return IsTemporaryMoveName(NamePart(path)) || IsReservation(path);
}

bool IsPartialCopyOf(const std::string& copy, const std::string& source) noexcept
{
    const EntryInfo copied = LookUpEntry(copy);
    const EntryInfo original = LookUpEntry(source);
    // Two names of one file are ruled out here, since their bytes would match.
    if (copied.Type != EntryType::File || original.Type != EntryType::File || copied.Id == original.Id ||
        copied.Size > original.Size || !OwnerOf(copy).ByUser) {
        return false;
    }
    FileReader a;
    FileReader b;
    if (!a.Open(copy) || !b.Open(source)) {
        return false;
    }
    std::array<unsigned char, 16 * 1024> left {};
    std::array<unsigned char, 16 * 1024> right {};
    for (;;) {
        const std::int64_t got = a.Read(left.data(), left.size());
        // The copy ended without a difference; an empty or a complete copy counts too.
        if (got == 0) {
            return true;
        }
        if (got < 0 || b.Read(right.data(), static_cast<std::size_t>(got)) != got ||
            !std::equal(left.begin(), left.begin() + got, right.begin())) {
            return false;
        }
    }
}

}  // namespace sonikor::platform
