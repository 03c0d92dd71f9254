// The scanner shared by the File Listing, Large Files, Deletion Candidates and Time
// Range reports. The walk, the item table, totals, widths and the sort are here;
// each kind adds only its filters.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/report_options.h"
#include "platform/directory_listing.h"
#include "scan/file_item.h"
#include "core/pod_array.h"
#include "scan/scan_base.h"

namespace quillory {

struct FileItemOrder;

// The name word of an item's record: offset (42 bits), length and extension start
// (8 bits each: no name exceeds NAME_MAX), flags (6 bits).
namespace name_word {
constexpr unsigned kFlagBits = 6, kExtensionShift = 6, kLengthShift = 14, kOffsetShift = 22;
constexpr uint64_t kMaxNameOffset = (uint64_t(1) << (64 - kOffsetShift)) - 1;

inline uint64_t NameWord(uint64_t offset, size_t length, size_t extensionStart, uint8_t flags) {
    if (offset > kMaxNameOffset) throw std::bad_alloc();
    return offset << kOffsetShift | uint64_t(length & 0xff) << kLengthShift |
           uint64_t(extensionStart & 0xff) << kExtensionShift | (flags & ((1u << kFlagBits) - 1));
}
inline uint64_t OffsetOf(uint64_t word) { return word >> kOffsetShift; }
inline size_t LengthOf(uint64_t word) { return (word >> kLengthShift) & 0xff; }
inline size_t ExtensionOf(uint64_t word) { return (word >> kExtensionShift) & 0xff; }
inline uint8_t FlagsOf(uint64_t word) { return word & ((1u << kFlagBits) - 1); }
}  // namespace name_word

class FileScan : public ScanBase, private TreeWalkClient {
public:
    int64_t GetItemCount() const { return static_cast<int64_t>(itemCount_); }
    int64_t GetFilesListed() const { return filesListed_; }
    int64_t GetDirectoriesListed() const { return directoriesListed_; }
    // The kind's records carry "F"/"D" (File Listing, Time Range).
    bool HasEntryKind() const { return hasEntryKind_; }

    // Inline, so that a writer reading one field of an item reads only that one.
    FileItem Item(int64_t i) const {
        using namespace name_word;
        const uint64_t* words = Words(i);
        FileItem item;
        item.Size = words[kSizeWord];
        item.DateModified = TimeOfWords(words, kModified);
        item.DateCreated = TimeOfWords(words, kCreated);
        item.DateAccessed = TimeOfWords(words, kAccessed);
        item.NameOffset = OffsetOf(words[kNameWord]);
        item.NameLength = static_cast<uint16_t>(LengthOf(words[kNameWord]));
        item.ExtensionStart = static_cast<uint16_t>(ExtensionOf(words[kNameWord]));
        item.Flags = FlagsOf(words[kNameWord]);
        item.DirectoryIndex = static_cast<uint32_t>(words[kPlaceWord] & 0xffffffff);
        item.OwnerIndex = static_cast<uint32_t>(words[kPlaceWord] >> 32);
        return item;
    }
    std::string_view GetItemName(int64_t i) const;
    std::string_view GetItemExtension(int64_t i) const;
    // The item's directory as the walk spells it; valid until the next call.
    const std::string& GetItemDirectory(int64_t i) const;
    const char* GetItemKind(int64_t i) const { return Item(i).Has(FileItem::kDirectory) ? "D" : "F"; }
    uint64_t GetItemSize(int64_t i) const { return Words(i)[kSizeWord]; }
    uint64_t GetItemCompressedSize(int64_t i) const;
    double GetItemCompressionRatio(int64_t i) const;
    const std::string& GetItemOwner(int64_t i) const { return owners_[Item(i).OwnerIndex]; }

protected:
    FileScan(ReportContext& context, ReportKind kind, bool hasEntryKind);

    // Per-kind filters. The first runs on what the listing alone tells (name, type),
    // so that dropped entries cost no stat call; the second sees the entry's facts.
    virtual bool WantsFile(const WalkEntry& entry, std::string_view extension) const = 0;
    virtual bool AcceptsFile(const EntryFacts&) const { return true; }
    virtual bool WantsDirectory(const WalkEntry&) { return false; }
    virtual bool AcceptsDirectory(const EntryFacts&) { return true; }
    virtual void OnListingStart() {}
    // Whether directories come before the files under key (within a directory group).
    virtual bool DirectoriesFirst(SortKey) const { return false; }
    // Extra stat fields a kind needs (birth time).
    unsigned FactsNeeded() const override;
    bool ReadsThroughDirectory() const override {
        return TreeWalkClient::ReadsThroughDirectory() || OwnersReadThroughDirectory();
    }
    // A file the report leaves out counts only as searched (the filters of kinds
    // whose walk is shared read nothing but their options).
    bool FoldsFile(const WalkEntry& entry, const EntryFacts& facts) const override;

    const CommonReportOptions& options_;

private:
    void Gather() override;
    void OnDirectoryStart(const WalkDirectory& dir) override;
    void OnDirectoryEnd(const WalkDirectory& dir) override;
    void OnFile(const WalkDirectory& dir, const WalkEntry& entry) override;
    bool OnDirectory(const WalkDirectory& dir, const WalkEntry& entry) override;
    bool WalksSubdirectories() const override { return options_.IncludeSubdirectories; }
    void AddItem(const WalkDirectory& dir, const WalkEntry& entry, const EntryFacts& facts, bool isDirectory);
    uint32_t InternOwner(std::string owner);
    uint32_t DirectoryOf(const WalkDirectory& dir, size_t level);
    void AppendDirectory(uint32_t index, std::string& path) const;
    void Sort();
    template <size_t Stride>
    void SortRecords(const FileItemOrder& order);

    // An item is a record of words: its size, its name (offset, length, extension
    // and flags), its directory and owner, then the times the report needs, in the
    // order modified, created, accessed. Records of a few million items in one
    // directory with every column stay within 48 bytes.
    enum : size_t { kSizeWord = 0, kNameWord = 1, kPlaceWord = 2, kFirstTimeWord = 3 };
    enum TimeSlot : size_t { kModified, kCreated, kAccessed };
    const uint64_t* Words(int64_t i) const { return records_.data() + static_cast<size_t>(i) * stride_; }
    std::string_view NameOfWords(const uint64_t* words) const;
    FileTime TimeOfWords(const uint64_t* words, TimeSlot slot) const {
        return timeWord_[slot] ? static_cast<FileTime>(words[timeWord_[slot]]) : kUnknownFileTime;
    }

    bool hasEntryKind_;
    unsigned factsNeeded_ = 0;
    size_t stride_ = kFirstTimeWord;
    size_t timeWord_[3] = {0, 0, 0};  // 0: the time is not kept
    PodArray<uint64_t> records_;
    size_t itemCount_ = 0;
    PodArray<char> names_;
    // Directories of listed items, each a name under its parent; the base is
    // directory 0, its name the base as configured.
    struct DirectoryRecord {
        uint64_t NameOffset;
        uint32_t NameLength;
        uint32_t Parent;
    };
    PodArray<DirectoryRecord> directories_;
    mutable std::string directoryText_;
    mutable int64_t directoryTextIndex_ = -1;
    // Per level being listed: its directory record, or -1 until an item of that
    // directory (or below it) needs one, and the length of its text.
    struct OpenLevel {
        int64_t Directory;
        size_t TextLength;
    };
    std::vector<OpenLevel> levels_;
    std::vector<std::string> owners_{std::string()};
    std::unordered_map<std::string, uint32_t> ownerIndex_;
    // Allocated sizes of compressed items, by their name offset (unique, and kept by
    // the sort); few files are compressed, so the item record does without a field.
    std::unordered_map<uint64_t, uint64_t> compressedSizes_;
    int64_t filesListed_ = 0;
    int64_t directoriesListed_ = 0;
    uint64_t maxSize_ = 0;
    uint64_t maxCompressedSize_ = 0;

    friend struct FileItemOrder;
};

// Extension of a name: the text after its last "."; empty without one.
size_t ExtensionStart(std::string_view name);

}  // namespace quillory
