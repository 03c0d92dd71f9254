// The space map of a Directory Size or Growth page: an inline SVG treemap of the
// directories the report lists, each rectangle with a <title> giving its figures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/text_format.h"

namespace quillory {

struct MapDirectory {
    std::string Path;   // relative to the base ("" is the base), as bytes
    uint64_t Size = 0;  // of the whole subtree
    bool HasChange = false;
    int64_t Change = 0;
    bool New = false;
};

// SVG and its legend for directories, or an empty string when there is nothing to
// draw. byChange colours by growth (Growth), else by depth. ownSizes: a Size holds
// the directory's own files only (a detailed listing), so subtrees are added up.
std::string HtmlSpaceMap(const std::vector<MapDirectory>& directories, uint64_t totalSize, bool byChange,
                         bool ownSizes, const TextStyle& style);

}  // namespace quillory
