// Directory paths are stored as their parent's position and their last name: a scan
// has tens of thousands of them, and each repeats its parent's path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_records.h"

namespace quillory {

struct StoredDirectoryName {
    std::optional<int64_t> Parent;  // the parent's position; none when Name is the whole path
    std::string_view Name;
};

// The stored form of directories[i], which is kept at position i + 1. A parent that is
// not among the directories leaves the whole path in the name.
std::vector<StoredDirectoryName> SplitDirectoryPaths(const std::vector<RecordedDirectory>& directories);

struct LoadedDirectoryName {
    int64_t Position = 0;
    std::optional<int64_t> Parent;
    std::string Name;
};

// The whole paths again, in the order given. False when a parent is missing or the
// parents go round in a circle: the file was damaged or made by hand.
bool JoinDirectoryPaths(const std::vector<LoadedDirectoryName>& names, std::vector<std::string>& paths);

}  // namespace quillory
