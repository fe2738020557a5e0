#include <cstddef>
#include <cstdint>

#include "audio/MP4File.h"
#include "fuzz/FormatReaderChecks.h"

// Analyze on the input as a file, by its name and from the file open already.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sonikor::fuzz::CheckFormatReader<sonikor::TMP4File>(data, size);
    return 0;
}
