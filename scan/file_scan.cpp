#include "scan/file_scan.h"

#include <sys/stat.h>

#include <algorithm>

#include "scan/sorting.h"

namespace quillory {

size_t ExtensionStart(std::string_view name) {
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name.size() : dot + 1;
}

FileScan::FileScan(ReportContext& context, ReportKind kind, bool hasEntryKind)
    : ScanBase(context, context.Options.Common(kind).BaseDirectory, context.Options.Common(kind).OutputOwner),
      options_(context.Options.Common(kind)),
      kind_(kind),
      hasEntryKind_(hasEntryKind) {
    items_.reserve(2000);
}

unsigned FileScan::FactsNeeded() const {
    bool created = options_.OutputDateCreated || options_.SortBy == SortKey::DateCreated;
    return created ? kNeedBirthTime : kNeedBasics;
}

void FileScan::Scan() {
    factsNeeded_ = FactsNeeded();
    RecordSearchStart();
    outcome_ = WalkTree(options_.BaseDirectory, *this, mounts_, context_);
    ScanStatistics& stats = context_.Statistics;
    stats.SizeWidth = NumberWidth(maxSize_);
    stats.CompressedSizeWidth = NumberWidth(maxCompressedSize_);
    RecordSortStart();
    if (items_.size() > 1) Sort();
    RecordSortEnd();
}

void FileScan::OnDirectoryStart(const WalkDirectory&) {
    directoryStack_.push_back(-1);
    OnListingStart();
}

void FileScan::OnDirectoryEnd(const WalkDirectory&) { directoryStack_.pop_back(); }

void FileScan::OnFile(const WalkDirectory& dir, const WalkEntry& entry) {
    std::string_view extension = entry.Name.substr(ExtensionStart(entry.Name));
    if (!WantsFile(entry, extension)) return;
    EntryFacts facts;
    // An entry that vanished since the listing is left out.
    if (FactsOf(dir, entry, factsNeeded_, facts) != 0) return;
    if (!AcceptsFile(facts)) return;
    AddItem(dir, entry, facts, false);
}

bool FileScan::OnDirectory(const WalkDirectory& dir, const WalkEntry& entry) {
    if (WantsDirectory(entry)) {
        EntryFacts facts;
        if (FactsOf(dir, entry, factsNeeded_, facts) == 0 && AcceptsDirectory(facts))
            AddItem(dir, entry, facts, true);
    }
    return options_.IncludeSubdirectories;
}

uint32_t FileScan::InternOwner(std::string owner) {
    if (owner.empty()) return 0;
    auto [it, added] = ownerIndex_.emplace(std::move(owner), static_cast<uint32_t>(owners_.size()));
    if (added) owners_.push_back(it->first);
    return it->second;
}

void FileScan::AddItem(const WalkDirectory& dir, const WalkEntry& entry, const EntryFacts& facts, bool isDirectory) {
    int64_t& directory = directoryStack_.back();
    if (directory < 0) {
        directory = static_cast<int64_t>(directories_.size());
        directories_.push_back(dir.Text);
    }
    FileItem item;
    item.NameOffset = names_.size();
    item.NameLength = static_cast<uint16_t>(entry.Name.size());
    item.ExtensionStart = static_cast<uint16_t>(ExtensionStart(entry.Name));
    names_.append(entry.Name.data(), entry.Name.size());
    item.DirectoryIndex = static_cast<uint32_t>(directory);
    item.Size = facts.Size;
    item.DateModified = facts.DateModified;
    item.DateCreated = facts.DateCreated;
    item.DateAccessed = facts.DateAccessed;
    if (OwnersWanted()) item.OwnerIndex = InternOwner(OwnerOf(dir.Fd, entry.Name.data(), facts.Uid));
    uint8_t flags = 0;
    if (isDirectory) flags |= FileItem::kDirectory;
    if (entry.IsHidden) flags |= FileItem::kHidden;
    if (entry.IsSystem) flags |= FileItem::kSystem;
    if ((facts.Mode & 0222) == 0) flags |= FileItem::kReadOnly;
    if (!facts.NoDump) flags |= FileItem::kArchive;
    if (facts.Compressed) flags |= FileItem::kCompressed;
    item.Flags = flags;
    const uint64_t compressed = facts.Compressed ? facts.AllocatedSize : facts.Size;
    if (facts.Compressed) compressedSizes_[item.NameOffset] = compressed;
    maxSize_ = std::max(maxSize_, item.Size);
    maxCompressedSize_ = std::max(maxCompressedSize_, compressed);
    totalSize_ += item.Size;
    totalCompressedSize_ += compressed;
    if (isDirectory)
        ++directoriesListed_;
    else
        ++filesListed_;
    items_.push_back(item);
}

std::string_view FileScan::GetItemName(int64_t i) const {
    const FileItem& item = items_[i];
    return {names_.data() + item.NameOffset, item.NameLength};
}

std::string_view FileScan::GetItemExtension(int64_t i) const {
    const FileItem& item = items_[i];
    return {names_.data() + item.NameOffset + item.ExtensionStart,
            static_cast<size_t>(item.NameLength - item.ExtensionStart)};
}

uint64_t FileScan::GetItemCompressedSize(int64_t i) const {
    const FileItem& item = items_[i];
    return item.Has(FileItem::kCompressed) ? compressedSizes_.at(item.NameOffset) : item.Size;
}

double FileScan::GetItemCompressionRatio(int64_t i) const {
    const FileItem& item = items_[i];
    return item.Has(FileItem::kCompressed) ? CompressionRatio(item.Size, GetItemCompressedSize(i)) : 0.0;
}

// The order of a file report: directory group, then directories before files, then
// the chosen key, then the name.
struct FileItemOrder {
    const FileScan& scan;
    const std::vector<uint32_t>* directoryRank;  // null when items are not grouped
    bool kindStage;
    SortKey key;
    bool descending;

    std::string_view Name(const FileItem& item) const {
        return {scan.names_.data() + item.NameOffset, item.NameLength};
    }
    std::string_view Extension(const FileItem& item) const {
        return Name(item).substr(item.ExtensionStart);
    }
    template <typename T>
    static int Compare(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

    int KeyCompare(const FileItem& a, const FileItem& b) const {
        switch (key) {
        case SortKey::Name: return CiCompare(Name(a), Name(b));
        case SortKey::Type: return CiCompare(Extension(a), Extension(b));
        case SortKey::DateModified: return Compare(a.DateModified, b.DateModified);
        case SortKey::Size: return Compare(a.Size, b.Size);
        case SortKey::DateCreated: return Compare(a.DateCreated, b.DateCreated);
        case SortKey::DateAccessed: return Compare(a.DateAccessed, b.DateAccessed);
        case SortKey::Owner: return CiCompare(scan.owners_[a.OwnerIndex], scan.owners_[b.OwnerIndex]);
        case SortKey::NotSorted: break;
        }
        return 0;
    }

    bool operator()(const FileItem& a, const FileItem& b) const {
        if (directoryRank && a.DirectoryIndex != b.DirectoryIndex) {
            uint32_t ra = (*directoryRank)[a.DirectoryIndex], rb = (*directoryRank)[b.DirectoryIndex];
            if (ra != rb) return ra < rb;
        }
        if (kindStage) {
            bool da = a.Has(FileItem::kDirectory), db = b.Has(FileItem::kDirectory);
            if (da != db) return da;
        }
        int c = descending ? KeyCompare(b, a) : KeyCompare(a, b);
        if (c != 0) return c < 0;
        if (key == SortKey::Name) return false;
        return CiCompare(Name(a), Name(b)) < 0;
    }
};

void FileScan::Sort() {
    int32_t key = static_cast<int32_t>(options_.SortBy);
    int32_t order = static_cast<int32_t>(options_.SortOrder);
    if (key < 0 || key > 6 || (order != 0 && order != 1)) return;
    bool group = options_.ReportFormat == ReportFormat::Regular && !context_.Options.General.DontGroupByDirectory;
    bool kindStage = false;
    if (kind_ == ReportKind::FileListing) kindStage = true;
    if (kind_ == ReportKind::TimeRange) kindStage = key == 0 || key == 1;
    // Directory texts are compared once here, not in every comparison of their items;
    // texts that differ only in letter case share a rank, as they compare equal.
    std::vector<uint32_t> rank;
    if (group) {
        std::vector<uint32_t> byText(directories_.size());
        for (uint32_t i = 0; i < byText.size(); ++i) byText[i] = i;
        std::sort(byText.begin(), byText.end(),
                  [&](uint32_t a, uint32_t b) { return CiCompare(directories_[a], directories_[b]) < 0; });
        rank.resize(directories_.size());
        uint32_t next = 0;
        for (size_t i = 0; i < byText.size(); ++i) {
            if (i > 0 && CiCompare(directories_[byText[i - 1]], directories_[byText[i]]) != 0) ++next;
            rank[byText[i]] = next;
        }
    }
    std::sort(items_.begin(), items_.end(),
              FileItemOrder{*this, group ? &rank : nullptr, kindStage, static_cast<SortKey>(key), order == 1});
}

}  // namespace quillory
