#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace sonikor::cli {

// The lines of standard output, which are often the user's only record of what a run did: a
// write or flush that fails is noticed, never passed over.
class TLineOutput {
public:
    // eachLine: every line is handed on at once (a rename prints each row as it is done);
    // otherwise lines are gathered into blocks, which costs less than a write per line.
    TLineOutput(std::ostream& stream, bool eachLine);
    ~TLineOutput() { Finish(); }
    TLineOutput(const TLineOutput&) = delete;
    TLineOutput& operator=(const TLineOutput&) = delete;

    // Writes line and a line break; false once the output has failed.
    bool Line(std::string_view line);
    // Writes what is gathered and flushes; false when the output failed at any point.
    bool Finish();
    bool Failed() const { return !out; }

private:
    std::ostream& out;
    bool immediate;
    std::string block;
};

// The message for a failed output, on err.
void ReportOutputFailure(std::ostream& err);
// How a command that moves nothing (suggest, probe, runs) ends when its output failed: quietly
// with StatusReaderGone when the reader went away (`| head -1`), else with the message and 1.
int OutputFailed(std::ostream& err);

}  // namespace sonikor::cli
