#include "scan/file_scan.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "scan/sorting.h"

namespace quillory {

size_t ExtensionStart(std::string_view name) {
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name.size() : dot + 1;
}

using namespace name_word;

FileScan::FileScan(ReportContext& context, ReportKind kind, bool hasEntryKind)
    : ScanBase(context, context.Options.Common(kind).BaseDirectory, context.Options.Common(kind).OutputOwner),
      options_(context.Options.Common(kind)),
      hasEntryKind_(hasEntryKind) {
    // Only the times the report prints or sorts by are kept.
    const SortKey key = options_.SortBy;
    const bool keep[3] = {options_.OutputDateModified || key == SortKey::DateModified,
                          options_.OutputDateCreated || key == SortKey::DateCreated,
                          options_.OutputDateAccessed || key == SortKey::DateAccessed};
    for (size_t slot = 0; slot < 3; ++slot)
        if (keep[slot]) timeWord_[slot] = stride_++;
    records_.reserve(256 * stride_);
}

unsigned FileScan::FactsNeeded() const {
    bool created = options_.OutputDateCreated || options_.SortBy == SortKey::DateCreated;
    return created ? kNeedBirthTime : kNeedBasics;
}

void FileScan::Gather() {
    factsNeeded_ = FactsNeeded();
    RecordSearchStart();
    outcome_ = WalkTree(options_.BaseDirectory, *this, mounts_, context_);
    ScanStatistics& stats = context_.Statistics;
    stats.SizeWidth = NumberWidth(maxSize_);
    stats.CompressedSizeWidth = NumberWidth(maxCompressedSize_);
    RecordSortStart();
    if (itemCount_ > 1) Sort();
    RecordSortEnd();
}

void FileScan::OnDirectoryStart(const WalkDirectory& dir) {
    levels_.push_back({-1, dir.Text.size()});
    OnListingStart();
}

void FileScan::OnDirectoryEnd(const WalkDirectory&) { levels_.pop_back(); }

void FileScan::OnFile(const WalkDirectory& dir, const WalkEntry& entry) {
    std::string_view extension = entry.Name.substr(ExtensionStart(entry.Name));
    if (!WantsFile(entry, extension)) return;
    EntryFacts facts;
    // An entry that vanished since the listing is left out.
    if (FactsOf(dir, entry, factsNeeded_, facts) != 0) return;
    if (!AcceptsFile(facts)) return;
    AddItem(dir, entry, facts, false);
}

bool FileScan::FoldsFile(const WalkEntry& entry, const EntryFacts& facts) const {
    return !WantsFile(entry, entry.Name.substr(ExtensionStart(entry.Name))) || !AcceptsFile(facts);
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

// The record of the directory at level of the current path, made (with those of
// its parents) when its first item is listed. Every level's text begins with the
// texts of the levels above it, so dir.Text, the deepest, holds every name.
uint32_t FileScan::DirectoryOf(const WalkDirectory& dir, size_t level) {
    OpenLevel& open = levels_[level];
    if (open.Directory >= 0) return static_cast<uint32_t>(open.Directory);
    DirectoryRecord record{};
    size_t start = 0;
    if (level > 0) {
        record.Parent = DirectoryOf(dir, level - 1);
        start = levels_[level - 1].TextLength;
        if (start == 0 || dir.Text[start - 1] != '/') ++start;
    }
    record.NameOffset = names_.size();
    record.NameLength = static_cast<uint32_t>(open.TextLength - start);
    names_.append(dir.Text.data() + start, record.NameLength);
    open.Directory = static_cast<int64_t>(directories_.size());
    directories_.push_back(record);
    return static_cast<uint32_t>(open.Directory);
}

void FileScan::AppendDirectory(uint32_t index, std::string& path) const {
    // Up the parents, then down again: trees may be far deeper than the stack.
    thread_local std::vector<uint32_t> chain;
    chain.clear();
    for (uint32_t d = index; d != 0; d = directories_[d].Parent) chain.push_back(d);
    chain.push_back(0);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const DirectoryRecord& record = directories_[*it];
        if (*it != 0 && (path.empty() || path.back() != '/')) path += '/';
        path.append(names_.data() + record.NameOffset, record.NameLength);
    }
}

const std::string& FileScan::GetItemDirectory(int64_t i) const {
    const int64_t index = static_cast<int64_t>(Words(i)[kPlaceWord] & 0xffffffff);
    if (index != directoryTextIndex_) {
        directoryText_.clear();
        AppendDirectory(static_cast<uint32_t>(index), directoryText_);
        directoryTextIndex_ = index;
    }
    return directoryText_;
}

void FileScan::AddItem(const WalkDirectory& dir, const WalkEntry& entry, const EntryFacts& facts, bool isDirectory) {
    const uint32_t directory = DirectoryOf(dir, levels_.size() - 1);
    uint8_t flags = 0;
    if (isDirectory) flags |= FileItem::kDirectory;
    if (entry.IsHidden) flags |= FileItem::kHidden;
    if (entry.IsSystem) flags |= FileItem::kSystem;
    if ((facts.Mode & 0222) == 0) flags |= FileItem::kReadOnly;
    if (!facts.NoDump) flags |= FileItem::kArchive;
    if (facts.Compressed) flags |= FileItem::kCompressed;
    const uint64_t nameOffset = names_.size();
    uint64_t words[kFirstTimeWord + 3];
    words[kSizeWord] = facts.Size;
    words[kNameWord] = NameWord(nameOffset, entry.Name.size(), ExtensionStart(entry.Name), flags);
    names_.append(entry.Name.data(), entry.Name.size());
    uint32_t owner = 0;
    if (OwnersWanted()) owner = InternOwner(OwnerOf(dir.Fd, entry.Name.data(), facts.Uid));
    words[kPlaceWord] = uint64_t(owner) << 32 | directory;
    const FileTime times[3] = {facts.DateModified, facts.DateCreated, facts.DateAccessed};
    for (size_t slot = 0; slot < 3; ++slot)
        if (timeWord_[slot]) words[timeWord_[slot]] = static_cast<uint64_t>(times[slot]);
    records_.append(words, stride_);
    ++itemCount_;
    const uint64_t compressed = facts.Compressed ? facts.AllocatedSize : facts.Size;
    if (facts.Compressed) compressedSizes_[nameOffset] = compressed;
    maxSize_ = std::max(maxSize_, facts.Size);
    maxCompressedSize_ = std::max(maxCompressedSize_, compressed);
    // Every name is listed with its size; the totals take a file's space once when asked.
    if (CountsSpace(facts)) {
        totalSize_ += facts.Size;
        totalCompressedSize_ += compressed;
    }
    if (isDirectory)
        ++directoriesListed_;
    else
        ++filesListed_;
}

std::string_view FileScan::NameOfWords(const uint64_t* words) const {
    return {names_.data() + OffsetOf(words[kNameWord]), LengthOf(words[kNameWord])};
}

std::string_view FileScan::GetItemName(int64_t i) const { return NameOfWords(Words(i)); }

std::string_view FileScan::GetItemExtension(int64_t i) const {
    return GetItemName(i).substr(ExtensionOf(Words(i)[kNameWord]));
}

uint64_t FileScan::GetItemCompressedSize(int64_t i) const {
    const FileItem item = Item(i);
    return item.Has(FileItem::kCompressed) ? compressedSizes_.at(item.NameOffset) : item.Size;
}

double FileScan::GetItemCompressionRatio(int64_t i) const {
    const FileItem item = Item(i);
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

    std::string_view Name(const uint64_t* w) const { return scan.NameOfWords(w); }
    std::string_view Extension(const uint64_t* w) const { return Name(w).substr(ExtensionOf(w[FileScan::kNameWord])); }
    static uint32_t Directory(const uint64_t* w) { return static_cast<uint32_t>(w[FileScan::kPlaceWord] & 0xffffffff); }
    static uint32_t Owner(const uint64_t* w) { return static_cast<uint32_t>(w[FileScan::kPlaceWord] >> 32); }
    FileTime Time(const uint64_t* w, FileScan::TimeSlot slot) const { return scan.TimeOfWords(w, slot); }
    template <typename T>
    static int Compare(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

    int KeyCompare(const uint64_t* a, const uint64_t* b) const {
        switch (key) {
        case SortKey::Name: return CiCompare(Name(a), Name(b));
        case SortKey::Type: return CiCompare(Extension(a), Extension(b));
        case SortKey::DateModified: return Compare(Time(a, FileScan::kModified), Time(b, FileScan::kModified));
        case SortKey::Size: return Compare(a[FileScan::kSizeWord], b[FileScan::kSizeWord]);
        case SortKey::DateCreated: return Compare(Time(a, FileScan::kCreated), Time(b, FileScan::kCreated));
        case SortKey::DateAccessed: return Compare(Time(a, FileScan::kAccessed), Time(b, FileScan::kAccessed));
        case SortKey::Owner: return CiCompare(scan.owners_[Owner(a)], scan.owners_[Owner(b)]);
        case SortKey::NotSorted: break;
        }
        return 0;
    }

    // What two words of a record tell of its place within its group: the kind stage,
    // the key (a name, extension or owner by its first folded bytes), then the first
    // bytes of the name, which break ties of every other key.
    struct Keys {
        uint64_t First, Second;
        uint32_t Stage, Index;
    };
    static uint64_t Ascending(FileTime t) { return static_cast<uint64_t>(t) ^ (uint64_t(1) << 63); }

    Keys KeysOf(const uint64_t* w, uint32_t index) const {
        Keys k{0, 0, 0, index};
        if (kindStage) k.Stage = FlagsOf(w[FileScan::kNameWord]) & FileItem::kDirectory ? 0 : 1;
        const std::string_view name = Name(w);
        // A text shorter than eight bytes is whole in its prefix, so equal prefixes
        // are equal texts and the name may break the tie; a longer one's tie goes on
        // to the whole comparison.
        const auto byText = [&](std::string_view text) {
            k.First = FoldedPrefix(text, 0);
            k.Second = text.size() < 8 ? FoldedPrefix(name, 0) : 0;
            return k;
        };
        switch (key) {
        case SortKey::Name:
            k.First = FoldedPrefix(name, 0);
            k.Second = FoldedPrefix(name, 8);
            return k;
        case SortKey::Type: return byText(Extension(w));
        case SortKey::Owner: return byText(scan.owners_[Owner(w)]);
        case SortKey::DateModified: k.First = Ascending(Time(w, FileScan::kModified)); break;
        case SortKey::Size: k.First = w[FileScan::kSizeWord]; break;
        case SortKey::DateCreated: k.First = Ascending(Time(w, FileScan::kCreated)); break;
        case SortKey::DateAccessed: k.First = Ascending(Time(w, FileScan::kAccessed)); break;
        case SortKey::NotSorted: break;
        }
        k.Second = FoldedPrefix(name, 0);
        return k;
    }

    // The order of two records (a and b) from their keys, which decide wherever they
    // differ; the whole comparison where they do not. Only a name key is descending
    // in Second: for the others Second is the name, which always ascends.
    bool Less(const Keys& x, const Keys& y, const uint64_t* a, const uint64_t* b) const {
        if (x.Stage != y.Stage) return x.Stage < y.Stage;
        if (x.First != y.First) return (x.First < y.First) != descending;
        if (x.Second != y.Second) return (x.Second < y.Second) != (descending && key == SortKey::Name);
        return (*this)(a, b);
    }

    // Keys of the name key (from: the byte their prefixes begin at) sorted by the
    // names' folded bytes, sixteen at a time: keys that tie are keyed again on the
    // next sixteen, and names equal when folded keep the walk's order (their texts
    // lie in walk order), so no two names are compared whole. Flat folders often
    // hold thousands of names that share their first sixteen bytes.
    template <typename NameOfIndex>
    void SortByName(Keys* first, Keys* last, NameOfIndex nameOf, size_t from) const {
        // The two words compared as one number of 128 bits: fewer branches to guess.
        const auto bytes = [](const Keys& k) { return static_cast<unsigned __int128>(k.First) << 64 | k.Second; };
        const auto before = [this, bytes](const Keys& x, const Keys& y) {
            if (x.Stage != y.Stage) return x.Stage < y.Stage;
            return descending ? bytes(y) < bytes(x) : bytes(x) < bytes(y);
        };
        std::sort(first, last, before);
        for (Keys* run = first; run != last;) {
            Keys* end = run + 1;
            while (end != last && !before(*run, *end)) ++end;
            if (end - run > 1 && (run->Second & 0xff) == 0) {
                // The names end within these bytes: equal when folded.
                std::sort(run, end, [&nameOf](const Keys& x, const Keys& y) {
                    return std::less<const char*>()(nameOf(x.Index).data(), nameOf(y.Index).data());
                });
            } else if (end - run > 1) {
                for (Keys* k = run; k != end; ++k) {
                    const std::string_view name = nameOf(k->Index);
                    k->First = FoldedPrefix(name, from + 16);
                    k->Second = FoldedPrefix(name, from + 24);
                }
                SortByName(run, end, nameOf, from + 16);
            }
            run = end;
        }
    }

    bool operator()(const uint64_t* a, const uint64_t* b) const {
        if (directoryRank && Directory(a) != Directory(b)) {
            uint32_t ra = (*directoryRank)[Directory(a)], rb = (*directoryRank)[Directory(b)];
            if (ra != rb) return ra < rb;
        }
        if (kindStage) {
            bool da = FlagsOf(a[FileScan::kNameWord]) & FileItem::kDirectory;
            bool db = FlagsOf(b[FileScan::kNameWord]) & FileItem::kDirectory;
            if (da != db) return da;
        }
        int c = descending ? KeyCompare(b, a) : KeyCompare(a, b);
        if (c != 0) return c < 0;
        if (key != SortKey::Name && (c = CiCompare(Name(a), Name(b))) != 0) return c < 0;
        // Items equal in every key (names that differ only in case) keep the walk's
        // order, whichever moves the sort makes.
        return OffsetOf(a[FileScan::kNameWord]) < OffsetOf(b[FileScan::kNameWord]);
    }
};

// The records sorted in place as values of their own size. Grouped by directory,
// each record is first moved straight to its group's place (the groups' order is
// known), and then each group is sorted alone: the comparisons stay within groups,
// whose records and names lie close together in memory. Ungrouped, all records are
// one group.
//
// A group of up to 65,536 records, or a quarter of all, is sorted as keys of three
// words each (the first bytes of the names, or the size or time and then the name;
// the kind stage and where the record is) and then moved into that order; names
// are keyed again further on where they tie, and for other keys only records whose
// keys tie are compared whole. Larger groups (one folder of millions of files) are
// sorted in place, so the keys never take more than six bytes an item of the report
// beyond a fixed 1.5 MiB.
template <size_t Stride>
void FileScan::SortRecords(const FileItemOrder& order) {
    struct Record {
        uint64_t Words[Stride];
    };
    static_assert(sizeof(Record) == Stride * sizeof(uint64_t));
    auto* first = reinterpret_cast<Record*>(records_.begin());
    const size_t keyedGroup = std::max(size_t(1) << 16, itemCount_ / 4);
    std::vector<FileItemOrder::Keys> keys;
    const auto sortGroup = [&](size_t begin, size_t end) {
        Record* group = first + begin;
        const size_t n = end - begin;
        if (n < 2) return;
        if (n > keyedGroup) {
            std::sort(group, group + n, [&order](const Record& a, const Record& b) { return order(a.Words, b.Words); });
            return;
        }
        keys.resize(n);
        for (size_t i = 0; i < n; ++i) keys[i] = order.KeysOf(group[i].Words, static_cast<uint32_t>(i));
        if (order.key == SortKey::Name) {
            order.SortByName(keys.data(), keys.data() + n, [&order, group](uint32_t i) { return order.Name(group[i].Words); }, 0);
        } else {
            std::sort(keys.begin(), keys.end(), [&order, group](const FileItemOrder::Keys& a, const FileItemOrder::Keys& b) {
                return order.Less(a, b, group[a.Index].Words, group[b.Index].Words);
            });
        }
        // Place i takes the record keys[i] came from: each cycle of the permutation
        // is followed once, with one record held aside.
        for (size_t i = 0; i < n; ++i) {
            if (keys[i].Index == i) continue;
            const Record held = group[i];
            size_t j = i;
            for (size_t from = keys[j].Index; from != i; from = keys[j].Index) {
                group[j] = group[from];
                keys[j].Index = static_cast<uint32_t>(j);
                j = from;
            }
            group[j] = held;
            keys[j].Index = static_cast<uint32_t>(j);
        }
    };
    if (!order.directoryRank) {
        sortGroup(0, itemCount_);
        return;
    }
    const std::vector<uint32_t>& rank = *order.directoryRank;
    const auto groupOf = [&rank](const Record& r) { return rank[FileItemOrder::Directory(r.Words)]; };
    const size_t groups = rank.empty() ? 0 : size_t(*std::max_element(rank.begin(), rank.end())) + 1;
    // Per group, where its next record goes and where it ends.
    std::vector<size_t> next(groups + 1, 0), end(groups);
    for (size_t i = 0; i < itemCount_; ++i) ++next[groupOf(first[i]) + 1];
    for (size_t g = 0; g < groups; ++g) end[g] = next[g + 1] += next[g];
    for (size_t g = 0; g < groups; ++g) {
        const size_t begin = g == 0 ? 0 : end[g - 1];
        while (next[g] < end[g]) {
            Record& record = first[next[g]];
            const uint32_t h = groupOf(record);
            if (h == g)
                ++next[g];
            else
                std::swap(record, first[next[h]++]);
        }
        sortGroup(begin, end[g]);
    }
}

void FileScan::Sort() {
    int32_t key = static_cast<int32_t>(options_.SortBy);
    int32_t order = static_cast<int32_t>(options_.SortOrder);
    if (key < 0 || key > 6 || (order != 0 && order != 1)) return;
    bool group = options_.ReportFormat == ReportFormat::Regular && !context_.Options.General.DontGroupByDirectory;
    const bool kindStage = DirectoriesFirst(static_cast<SortKey>(key));
    // Directory texts are ranked once here, not compared in every comparison of their
    // items; texts that differ only in letter case share a rank, as they compare equal.
    std::vector<uint32_t> rank;
    if (group) {
        rank.resize(directories_.size());
        VisitInPathOrder(
            directories_.size(), [this](uint32_t d) { return directories_[d].Parent; },
            [this](uint32_t d) {
                return std::string_view(names_.data() + directories_[d].NameOffset, directories_[d].NameLength);
            },
            [&rank](uint32_t d, uint32_t r) { rank[d] = r; });
    }
    const FileItemOrder itemOrder{*this, group ? &rank : nullptr, kindStage, static_cast<SortKey>(key), order == 1};
    switch (stride_) {
    case kFirstTimeWord: SortRecords<kFirstTimeWord>(itemOrder); break;
    case kFirstTimeWord + 1: SortRecords<kFirstTimeWord + 1>(itemOrder); break;
    case kFirstTimeWord + 2: SortRecords<kFirstTimeWord + 2>(itemOrder); break;
    default: SortRecords<kFirstTimeWord + 3>(itemOrder); break;
    }
    directoryTextIndex_ = -1;
}

}  // namespace quillory
