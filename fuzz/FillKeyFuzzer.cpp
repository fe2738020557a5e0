/*
 * Splits the fuzz input into a key and placeholder values, cleans each value as a tag's text would
 * be, and fills the key with them. No expected text is computed; the result is held against
 * properties that follow from the key and the cleaned values alone. The loop over the values
 * gathers what the later checks need: whether all are empty, and the longest size.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <string_view>

#include "fuzz/MemoryFile.h"
#include "workflow/NameSuggestion.h"

using namespace sonikor;

// The input: the key, then the seven values, each of a fuzzed length.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string key = input.ConsumeRandomLengthString(256);
    TPlaceholderValues values;
    bool emptyValues = true;
    std::size_t longest = 0;
    for (auto& value : values) {
        value = CleanTagValue(input.ConsumeRandomLengthString(256));
        emptyValues = emptyValues && value.empty();
        longest = std::max(longest, value.size());
        fuzz::Require(value.find('/') == std::string::npos && value.find('\\') == std::string::npos,
                      "a cleaned value names no folder");
        // Cut at the first zero byte, because a system path ends there: a value of ".", a zero
        // byte and "x" would act as ".". Without a zero byte, find gives npos and the whole value
        // is compared.
        const std::string_view name = std::string_view(value).substr(0, value.find('\0'));
        fuzz::Require(name != "." && name != "..", "a cleaned value is no folder step");
        fuzz::Require(std::none_of(value.begin(), value.end(),
                                   [](char c) {
                                       const auto byte = static_cast<unsigned char>(c);
                                       return (byte >= 0x01 && byte <= 0x1F) || byte == 0x7F;
                                   }),
                      "a cleaned value holds no control character");
    }
    const std::string result = FillKey(key, values);

    // Cleaned values may still carry a zero byte, as the range above starts at 0x01, yet none may
    // reach the name. Only a key with its own zero byte is exempt.
    if (key.find('\0') == std::string::npos) {
        fuzz::Require(result.find('\0') == std::string::npos, "a name holds no zero byte");
    }
    if (key.find('%') == std::string::npos) {
        fuzz::Require(result == key, "a key without placeholders stays as it is");
    }
    if (emptyValues) {
        fuzz::Require(result.size() <= key.size(), "empty values only remove");
    }
    // Each step puts in at most one value per two characters of its text, and never rescans it.
    std::size_t bound = key.size();
    // With a key of 4 bytes and a longest value of 3, the bound goes 4, 10, 25 and so on. The
    // limit of 2^40 ends the growth before the sum could wrap to a small number.
    for (std::size_t step = 0; step < PlaceholderCount && bound < (std::size_t{1} << 40); ++step) {
        bound += (bound / 2) * longest;
    }
    fuzz::Require(result.size() <= bound, "the result grows only by the values put in");
    // Nothing before the key's first "%" is replaced or cut.
    const std::size_t first = std::min(key.find('%'), key.size());
    fuzz::Require(result.compare(0, first, key, 0, first) == 0, "text before the first placeholder stays");
    (void)BitRateText(static_cast<std::uint16_t>(size), (size & 1) != 0);
    return 0;
}
