// The text comparison that every report order uses for names, paths and owners.
#pragma once

#include <string_view>

namespace quillory {

// Byte by byte after folding A-Z to a-z; a prefix sorts first.
int CiCompare(std::string_view a, std::string_view b);

// One byte (0-255) as CiCompare folds it.
inline int FoldCase(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

}  // namespace quillory
