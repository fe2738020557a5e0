#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace sonikor::test {

// What one command of the companion, called in the test's process, gave.
struct CommandRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

inline CommandRun Command(int (*command)(const std::vector<std::string>&, std::ostream&, std::ostream&),
                          const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    CommandRun run;
    run.Status = command(args, out, err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

}  // namespace sonikor::test
