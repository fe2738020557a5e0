#pragma once

#include <string>
#include <vector>

namespace sonikor {

// What the program was started with after its name and Qt's own options, byte for byte (on
// Windows in UTF-8): the files and folders to add, as a file manager's "Open with" gives them.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The arguments as the paths of a drop: each absolute, a relative one taken in currentFolder; an
// empty argument names nothing.
std::vector<std::string> StartPaths(const std::vector<std::string>& arguments, const std::string& currentFolder);

}  // namespace sonikor
