#include "cli/Commands.h"

namespace sonikor::cli {

int RunProbe(const std::vector<std::string>&, std::ostream&, std::ostream& err)
{
    err << "sonikor-cli: probe is not built yet\n";
    return 2;
}

}  // namespace sonikor::cli
