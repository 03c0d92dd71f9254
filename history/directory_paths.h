// Directory paths are stored as their parent's position and their last name (see
// RecordedDirectories); loading joins them into whole paths again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_records.h"

namespace quillory {

struct LoadedDirectoryName {
    int64_t Position = 0;
    std::optional<int64_t> Parent;
    std::string Name;
};

// The whole paths again, in the order given. False when a parent is missing or the
// parents go round in a circle: the file was damaged or made by hand.
bool JoinDirectoryPaths(const std::vector<LoadedDirectoryName>& names, std::vector<std::string>& paths);

}  // namespace quillory
