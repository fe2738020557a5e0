#pragma once

namespace sonikor::platform {

// Gives the system back the free pages of every thread's heap. Worker threads allocate from
// heaps of their own; what they freed stays in the process until this is called, after a run.
void ReturnFreeMemory() noexcept;

}  // namespace sonikor::platform
