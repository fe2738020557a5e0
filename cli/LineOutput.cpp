/*
 * Turns rows into writes on a stream, one by one or gathered into 64 KiB blocks. Line fills the
 * buffer and Finish writes what is left; the stream's own state carries a failure from one call to
 * the next.
 */
#include "cli/LineOutput.h"

#include "cli/Messages.h"
#include "cli/Options.h"
#include "platform/Terminal.h"

namespace sonikor::cli {
namespace {

constexpr std::size_t BlockSize = 64 * 1024;

}  // namespace

TLineOutput::TLineOutput(std::ostream& stream, bool eachLine) : out(stream), immediate(eachLine)
{
    if (!immediate) {
        // A quarter more than the block, 65536 + 16384 = 81920 bytes, as the line that crosses the
        // limit is appended before the block is written.
        block.reserve(BlockSize + BlockSize / 4);
    }
}

bool TLineOutput::Line(std::string_view line)
{
    if (!out) {
        return false;
    }
    block += line;
    block += '\n';
    if (immediate || block.size() >= BlockSize) {
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
        block.clear();
        if (immediate) {
            out.flush();
        }
    }
    return static_cast<bool>(out);
}

bool TLineOutput::Finish()
{
    if (!block.empty() && out) {
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    // Emptied after a failure too, so that a second Finish, the destructor's, has nothing left to
    // write again.
    block.clear();
    if (out) {
        out.flush();
    }
    return static_cast<bool>(out);
}

void ReportOutputFailure(std::ostream& err)
{
    err << Message(Tr("standard output can't be written: the output is lost")) << "\n";
}

int OutputFailed(std::ostream& err)
{
    if (platform::IsReaderGone(platform::StandardStream::Output)) {
        return StatusReaderGone;
    }
    ReportOutputFailure(err);
    return StatusRowsStayed;
}

}  // namespace sonikor::cli
