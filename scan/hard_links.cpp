#include "scan/hard_links.h"

#include <sys/stat.h>

#include "platform/directory_listing.h"

namespace quillory {

bool HardLinks::Counts(const EntryFacts& facts) {
    // A directory's link count is its subdirectories, not other names.
    if (facts.Links < 2 || S_ISDIR(facts.Mode)) return true;
    seen_ = true;
    if (!once_) return true;
    const auto [it, first] = unmet_.try_emplace(Inode{facts.Device, facts.Inode}, facts.Links - 1);
    if (first) return true;
    // Every name met: nothing more to wait for. A name added during the walk would
    // then count again, which is what a tree that changed under the walk may show.
    if (--it->second == 0) unmet_.erase(it);
    return false;
}

}  // namespace quillory
