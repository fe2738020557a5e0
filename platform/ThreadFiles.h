#pragma once

namespace sonikor::platform {

// Gives the calling thread a table of open files of its own, holding only the standard streams,
// for a worker thread that opens and closes many files: the threads of a process otherwise share
// one table, whose lock every open and close takes, and with a dozen threads they spend most of
// their time waiting for it. Files the thread opens afterwards are its own; it can't use any that
// other threads open. Does nothing where the system has no such table.
void UseOwnFileTable() noexcept;

}  // namespace sonikor::platform
