// Descriptors 0, 1 and 2 made open before the program opens anything else.
#pragma once

namespace quillory {

// Puts /dev/null on whichever of descriptors 0, 1 and 2 is closed. A program started
// with one of them closed ("2>&-" in a crontab) would otherwise get that number for the
// next file it opens, and its error messages would land in that file (a report file).
// False when /dev/null cannot be opened: nothing may then be opened safely.
bool OpenStandardDescriptors();

// Raises the soft limit of open descriptors to the hard one: a deep tree keeps one
// descriptor per level, and the walk budgets from whatever limit there is.
void RaiseDescriptorLimit();

}  // namespace quillory
