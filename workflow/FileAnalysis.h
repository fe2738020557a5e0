#pragma once

#include <string>

#include "audio/FLACfile.h"
#include "audio/MP4File.h"
#include "audio/MPEGaudio.h"
#include "audio/OggFile.h"
#include "settings/FileFormats.h"

namespace sonikor {

// One file analysed by the reader of its format: an MP3 file by TMPEGaudio as it always was, a
// FLAC, Ogg (Vorbis or Opus) or M4A file by its own reader, on one open file. An analysis keeps
// what it read of the last file, so each thread of a run has one of its own.
class TFileAnalysis {
public:
    TMPEGaudio Mpeg;
    TFLACfile Flac;
    TOggFile Ogg;
    TMP4File Mp4;
    TFileFormat Format = TFileFormat::Mp3;  // of the last file analysed

    // The rules of the MP3 tags for the files analysed from now on.
    void SetTagRules(bool allVersions, unsigned codePage) noexcept
    {
        Mpeg.ID3v2Tag.AllVersions = allVersions;
        Mpeg.SetCodePage(codePage);
    }
    // True when the file was read through its reader; callers look at the readers' results.
    bool Analyze(const std::string& path, TFileFormat format) noexcept;

    // What the reader of a file of another format than MP3 found: how it ended, the stream and
    // the tag; null for an MP3 file.
    const TFormatRead* Read() const noexcept;
};

}  // namespace sonikor
