/*
 * Puts the suffix together first, so that its length decides how many bytes of the original stem
 * can stay.
 */
#include "platform/MoveLeftovers.h"

#include "platform/Path.h"
#include "platform/Utf8.h"

namespace sonikor::platform {

std::string TemporaryMoveName(std::string_view originalName, std::string_view newExtension, std::string_view marker,
                              int attempt)
{
    constexpr std::size_t MaxName = 255;
    std::string suffix(marker);
    if (attempt > 0) {
        // Attempts count from 0: the first adds no number, attempt 1 adds "-2".
        suffix += "-" + std::to_string(attempt + 1);
    }
    suffix += newExtension;
    std::string_view stem = originalName.substr(0, originalName.size() - Extension(originalName).size());
    if (stem.size() + suffix.size() > MaxName) {
        // Cut on a whole character, never inside one.
        const std::size_t room = suffix.size() < MaxName ? MaxName - suffix.size() : 0;
        // With ".sonikor-copy" and ".mp3" the suffix takes 17 bytes, leaving room for 238; a
        // suffix of 255 bytes or more leaves no stem at all.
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

}  // namespace sonikor::platform
