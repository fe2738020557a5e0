/*
 * Sends a file to the reader of its format and keeps that format, so that Read later hands out the
 * result of the same reader.
 */
#include "workflow/FileAnalysis.h"

#include "audio/ReaderFile.h"

namespace sonikor {

bool TFileAnalysis::Analyze(const std::string& path, TFileFormat format) noexcept
{
    // Set before any reading, so that Read points to the reader that tried even when the analysis
    // fails.
    Format = format;
    if (format == TFileFormat::Mp3) {
        return Mpeg.Analyze(path);
    }
    platform::FileReader file;
    switch (format) {
    case TFileFormat::Mp3:
        break;
    case TFileFormat::Flac:
        return AnalyzeFile(Flac, file, path);
    case TFileFormat::Ogg:
    case TFileFormat::Opus:
        return AnalyzeFile(Ogg, file, path);
    case TFileFormat::M4a:
        return AnalyzeFile(Mp4, file, path);
    }
    // Reached only by a value without a case of its own, since MP3 has returned above.
    return false;
}

const TFormatRead* TFileAnalysis::Read() const noexcept
{
    switch (Format) {
    case TFileFormat::Mp3:
        break;
    case TFileFormat::Flac:
        return &Flac;
    case TFileFormat::Ogg:
    case TFileFormat::Opus:
        return &Ogg;
    case TFileFormat::M4a:
        return &Mp4;
    }
    return nullptr;
}

}  // namespace sonikor
