#include "scan/ncdu_tree_scan.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/directory_listing.h"

namespace quillory {

namespace {

void SetSizes(NcduEntry& e, const EntryFacts& facts) {
    e.ApparentSize = facts.Size;
    e.DiskSize = facts.AllocatedSize;
    e.Inode = facts.Inode;
    e.Device = facts.Device;
    if (facts.Links > 1 && !S_ISDIR(facts.Mode)) e.Flags |= NcduEntry::kHardLink;
}

}  // namespace

NcduTreeScan::NcduTreeScan(ReportContext& context)
    : ScanBase(context, context.Options.DirectorySize.BaseDirectory, false) {}

void NcduTreeScan::Gather() {
    const std::string& base = context_.Options.DirectorySize.BaseDirectory;
    entries_.reserve(1024);
    // The base is named by its whole path, as ncdu names the top of an export.
    const uint32_t root = Add(base, 0, NcduEntry::kDirectory | NcduEntry::kReadError);
    EntryFacts facts;
    if (ReadEntryFacts(AT_FDCWD, base.c_str(), kNeedBasics, facts) == 0) SetSizes(entries_[root], facts);
    lastDirectory_ = root;
    RecordSearchStart();
    outcome_ = WalkTree(base, *this, mounts_, context_);
    RecordSortStart();
    RecordSortEnd();
}

uint32_t NcduTreeScan::Add(std::string_view name, uint32_t parent, uint8_t flags) {
    NcduEntry e;
    e.NameOffset = names_.size();
    e.NameLength = static_cast<uint32_t>(name.size());
    e.Parent = parent;
    e.Flags = flags;
    names_.append(name.data(), name.size());
    entries_.push_back(e);
    return static_cast<uint32_t>(entries_.size() - 1);
}

// The walk enters a directory right after it was offered (or not at all, when it
// cannot be read): so the one entered is the last one offered.
void NcduTreeScan::OnDirectoryStart(const WalkDirectory&) {
    NcduEntry& e = entries_[lastDirectory_];
    e.Flags &= static_cast<uint8_t>(~(NcduEntry::kReadError | NcduEntry::kOtherFs));
    open_.push_back(lastDirectory_);
}

void NcduTreeScan::OnDirectoryEnd(const WalkDirectory&) {
    if (!open_.empty()) open_.pop_back();
}

void NcduTreeScan::OnFile(const WalkDirectory& dir, const WalkEntry& entry) {
    EntryFacts facts;
    const bool known = FactsOf(dir, entry, kNeedBasics, facts) == 0;
    uint8_t flags = known ? 0 : NcduEntry::kNoFacts;
    if (known && !S_ISREG(facts.Mode)) flags |= NcduEntry::kNotRegular;
    const uint32_t i = Add(entry.Name, open_.empty() ? 0 : open_.back(), flags);
    if (!known) return;
    SetSizes(entries_[i], facts);
    totalSize_ += facts.Size;
    totalAllocated_ += facts.AllocatedSize;
    ++totalFiles_;
}

bool NcduTreeScan::OnDirectory(const WalkDirectory& dir, const WalkEntry& entry) {
    const uint32_t parent = open_.empty() ? 0 : open_.back();
    // Until it is entered: unreadable, or on another file system that the walk leaves alone.
    lastDirectory_ = Add(entry.Name, parent, NcduEntry::kDirectory | NcduEntry::kReadError);
    EntryFacts facts;
    if (FactsOf(dir, entry, kNeedBasics, facts) == 0) {
        NcduEntry& e = entries_[lastDirectory_];
        SetSizes(e, facts);
        if (e.Device != entries_[parent].Device) e.Flags = NcduEntry::kDirectory | NcduEntry::kOtherFs;
    }
    return true;
}

}  // namespace quillory
