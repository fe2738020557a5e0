/*
 * Writes each input into a file in memory, runs TMPEGaudio::Analyze on it and checks that the
 * outcome, the frame, the tags and the bit rate agree with one another. The file and the reader
 * are static, so a value left over from an earlier input can fail a check on the next one. The
 * same bytes then go to FindFirstFrame directly, without a file.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "audio/MPEGaudio.h"
#include "fuzz/MemoryFile.h"

using namespace sonikor;

// Analyze on the input as a file, and the frame search on its first block.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::MemoryFile file;
    static TMPEGaudio audio;  // reused across inputs, as one run of suggestions does
    file.Fill(data, size);
    const bool result = audio.Analyze(file.Path());
    // A found frame decides first. Without one, true from Analyze means NoAudioFrame and false
    // means FileUnreadable.
    const TAnalysisOutcome outcome = audio.FirstFrame.Found ? TAnalysisOutcome::Analysed
                                     : result               ? TAnalysisOutcome::NoAudioFrame
                                                            : TAnalysisOutcome::FileUnreadable;
    fuzz::Require(audio.Outcome == outcome, "the outcome says how the analysis ended");
    if (audio.FirstFrame.Found) {
        fuzz::Require(result, "a frame only from a file that was read");
        fuzz::Require(audio.FirstFrame.Position >= 0 && audio.FirstFrame.Position <= 1729, "frame in the searched range");
        fuzz::Require(audio.FirstFrame.Size > 0, "a frame has a length");
        fuzz::Require(audio.FileLength == static_cast<std::int64_t>(size), "file length");
    } else {
        fuzz::Require(!audio.ID3v1Tag.Found && !audio.ID3v2Tag.Found && !audio.VbrHeader.Found, "no frame, no tags");
        fuzz::Require(audio.AverageBitRate() == 0, "no frame, no bit rate");
    }
    (void)audio.AverageBitRate();

    // Starts as zeros: an input shorter than SearchBufferSize leaves zeros behind it, a longer one
    // is cut.
    std::array<std::uint8_t, SearchBufferSize> buffer{};
    std::copy_n(data, std::min(size, buffer.size()), buffer.begin());
    TVbrInfo vbr;
    const TFrameInfo frame = FindFirstFrame(buffer, vbr);
    fuzz::Require(!vbr.Found || frame.Found, "a VBR header only in a found frame");
    return 0;
}
