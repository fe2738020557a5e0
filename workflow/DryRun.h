#pragma once

#include <map>
#include <string>

#include "workflow/FileMover.h"

namespace sonikor {

// Simulates the moves of a rename run without touching a file. The file system is seen through
// an overlay of the moves simulated so far: a name taken by an earlier move counts as taken, a
// name freed by one counts as free. Own-path and case-only moves are treated like the real move.
class TDryRunMover : public IFileMover {
public:
    bool Move(const std::string& from, const std::string& to, std::string& reason) override;

    // Why the move would fail in the simulated state, or empty when it would succeed.
    std::string Check(const std::string& from, const std::string& to) const;

private:
    bool FileExists(const std::string& path) const;
    bool NameTaken(const std::string& from, const std::string& to) const;

    std::map<std::string, bool> present;  // path -> whether a file is there after the moves so far
};

}  // namespace sonikor
