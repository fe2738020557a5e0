#include "platform/ThreadFiles.h"

namespace sonikor::platform {

// Windows keeps no lock of this kind around its handle table.
void UseOwnFileTable() noexcept {}

}  // namespace sonikor::platform
