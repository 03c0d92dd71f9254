// Which name of a file with several names (hard links) carries its space. Counting
// once, the first name the walk meets carries it, as du does; the walk meets names in
// the same order whatever its thread count, so the figures do not depend on it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <unordered_map>

#include "core/report_options.h"

namespace quillory {

struct EntryFacts;

class HardLinks {
public:
    explicit HardLinks(HardLinkCount count) : once_(count == HardLinkCount::Once) {}

    // Whether this name's size counts in space totals. Only inodes with more than
    // one name are remembered, and only until their last name has been met.
    bool Counts(const EntryFacts& facts);
    // Whether any name met so far belongs to a file with several names.
    bool Seen() const { return seen_; }
    bool Once() const { return once_; }

private:
    struct Inode {
        dev_t Device;
        ino_t Number;
        bool operator==(const Inode&) const = default;
    };
    struct InodeHash {
        size_t operator()(const Inode& i) const { return std::hash<uint64_t>()(i.Number * 31 + i.Device); }
    };

    bool once_;
    bool seen_ = false;
    // Per inode met, the names not met yet.
    std::unordered_map<Inode, uint32_t, InodeHash> unmet_;
};

}  // namespace quillory
