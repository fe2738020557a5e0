/*
 * Turns each input into a suggested name and checks what PortableName makes of it, first with any
 * characters and then in ASCII only. Both results are split at the path separators and every part
 * is held against WindowsNameProblem, with the number of separators unchanged. The last part of
 * the same input then serves as the file name for TemporaryMoveName, whose length, ending and
 * encoding are checked.
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/MemoryFile.h"
#include "platform/AnsiText.h"
#include "platform/MoveLeftovers.h"
#include "platform/Mask.h"
#include "platform/NameRules.h"
#include "platform/Path.h"
#include "workflow/PortableNames.h"

using namespace sonikor;

namespace {

// Calls visit(part, isLast) for each part of a suggestion between separators.
template <class Visit>
void EachPart(std::string_view text, Visit visit)
{
    std::size_t start = 0;
    // Runs one step past the end so that the last part is visited too, even an empty one: "a/"
    // gives "a", then "" as the last. The end is tested first, which keeps text[i] in range.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || platform::IsPathSeparator(text[i])) {
            visit(text.substr(start, i - start), i == text.size());
            start = i + 1;
        }
    }
}

std::size_t Separators(std::string_view text)
{
    std::size_t count = 0;
    EachPart(text, [&](std::string_view, bool last) { count += last ? 0 : 1; });
    return count;
}

}  // namespace

// The input is a suggestion as a key and tags could make it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string suggestion(reinterpret_cast<const char*>(data), size);
    const std::string portable = PortableName(suggestion);

    bool fitsAlready = true;
    EachPart(suggestion, [&](std::string_view part, bool last) {
        // "." and ".." count as steps between folders only before a separator. As the last part
        // they are a file name, checked with ".mp3" added like any other.
        const bool step = !last && (part == "." || part == "..");
        fitsAlready = fitsAlready && (step || !platform::WindowsNameProblem(last ? std::string(part) + ".mp3" : std::string(part)));
    });
    EachPart(portable, [&](std::string_view part, bool last) {
        if (!last && (part == "." || part == "..")) {
            return;
        }
        const std::string name = last ? std::string(part) + ".mp3" : std::string(part);
        fuzz::Require(!platform::WindowsNameProblem(name), "every part of a portable name fits the rules");
    });
    fuzz::Require(PortableName(portable) == portable, "a portable name stays as it is");
    fuzz::Require(Separators(portable) == Separators(suggestion), "the folder parts stay");
    // Must be worked out from the suggestion itself, by the same rules as the result below, or a
    // needless change would go unnoticed.
    if (fitsAlready) {
        fuzz::Require(portable == suggestion, "a name that fits is not changed");
    }
    // Bytes that were not UTF-8 to begin with promise nothing about the result.
    if (platform::IsValidUtf8(suggestion)) {
        fuzz::Require(platform::IsValidUtf8(portable), "a name is cut on a whole character");
    }

    // Onto a target that takes ASCII only.
    const std::string ascii = PortableName(suggestion, true);
    fuzz::Require(platform::IsAscii(ascii), "an ASCII-only target gets ASCII");
    fuzz::Require(PortableName(ascii, true) == ascii, "a portable ASCII name stays as it is");
    fuzz::Require(Separators(ascii) == Separators(suggestion), "the folder parts stay in ASCII too");
    EachPart(ascii, [&](std::string_view part, bool last) {
        if (!last && (part == "." || part == "..")) {
            return;
        }
        const std::string name = last ? std::string(part) + ".mp3" : std::string(part);
        fuzz::Require(!platform::WindowsNameProblem(name), "every part of a portable ASCII name fits the rules");
    });

    // The same text as the name of a file that moves.
    const std::string name(platform::NamePart(suggestion));
    // The input's size picks the marker and a number from 0 to 100: 203 bytes give MoveMarker and
    // 1.
    const std::string temporary =
        platform::TemporaryMoveName(name, ".mp3", size % 2 ? platform::MoveMarker : platform::CopyMarker,
                                    static_cast<int>(size % 101));
    fuzz::Require(temporary.size() <= 255, "a temporary name fits 255 bytes");
    // The length is tested first, since size() - 4 would wrap round on a shorter name.
    fuzz::Require(temporary.size() >= 4 && temporary.compare(temporary.size() - 4, 4, ".mp3") == 0,
                  "a temporary name keeps the ending");
    if (platform::IsValidUtf8(name)) {
        fuzz::Require(platform::IsValidUtf8(temporary), "a temporary name is cut on a whole character");
    }
    // Characters of one to three bytes take one unit, those of four bytes take two.
    fuzz::Require(platform::Utf16Length(suggestion) <= suggestion.size(), "UTF-16 units never outnumber bytes");
    return 0;
}
