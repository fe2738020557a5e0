#include "cli/Commands.h"

namespace sonikor::cli {

int RunSuggest(const std::vector<std::string>&, std::ostream&, std::ostream& err)
{
    err << "sonikor-cli: suggest is not built yet\n";
    return 2;
}

int RunRename(const std::vector<std::string>&, std::ostream&, std::ostream& err)
{
    err << "sonikor-cli: rename is not built yet\n";
    return 2;
}

}  // namespace sonikor::cli
