#include <cstddef>
#include <cstdint>

#include "audio/FLACfile.h"
#include "fuzz/FormatReaderChecks.h"

// Analyze on the input as a file, by its name and from the file open already.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sonikor::fuzz::CheckFormatReader<sonikor::TFLACfile>(data, size);
    return 0;
}
