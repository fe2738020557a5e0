#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace sonikor::cli {

// Each command gets its arguments after the command name and returns the exit status.
int RunProbe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The probe with the settings file at settingsPath in place of the program's own.
int RunProbeWithSettings(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                         const std::string& settingsPath);
int RunSuggest(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunRename(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunUndo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunRuns(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunRecover(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The whole command line (without the program name).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sonikor::cli
