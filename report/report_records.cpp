/*
 * Finished scans are turned into typed records for the machine-readable writers. Record keeps a
 * growing vector of values; after Clear, the next item overwrites the same slots. Each kind's
 * function fills a ReportRecords whose Describe, Item and Totals callbacks read the scan only when
 * called. These callbacks capture the scan and options by reference, so both must outlive the
 * records; Growth's lines live in a shared vector the callbacks hold. RecordsOf picks the function
 * through the kind's row.
 */
#include "report/report_records.h"

#include "report/growth_writer.h"
#include "report/report_kind_parts.h"
#include "scan/directory_size_scan.h"
#include "scan/file_scan.h"
#include "scan/growth_scan.h"
#include "scan/tree_walk.h"

namespace quillory {

// This is a linear search from the first value, so for a repeated key the first one is returned.
const RecordValue* Record::Find(std::string_view key) const {
    for (const RecordValue& value : *this)
        if (key == value.Key) return &value;
    return nullptr;
}

RecordValue& Record::Add(const char* key, RecordValue::Type type) {
    // The vector grows only past the most values any item has used so far; below that, a slot from
    // an earlier item is reused.
    if (used_ == values_.size()) values_.emplace_back();
    RecordValue& value = values_[used_++];
    value.Key = key;
    value.Kind = type;
    // Only Text is reset. The other fields keep what an earlier item stored, and the caller sets
    // just the field of the new type.
    value.Text.clear();
    return value;
}

namespace {

// The times an item shows; the scan reads only those, so the others are left out.
template <typename Item>
void AddTimes(Record& r, const CommonReportOptions& o, const Item& item) {
    if (o.OutputDateModified) r.Time("modified", item.DateModified);
    if (o.OutputDateCreated) r.Time("created", item.DateCreated);
    if (o.OutputDateAccessed) r.Time("accessed", item.DateAccessed);
}

const char* DateTypeName(DateType type) {
    // Any type other than Accessed or Created is named "modified".
    return type == DateType::Accessed ? "accessed" : type == DateType::Created ? "created" : "modified";
}

}  // namespace

void FileListingCriteria(const ReportOptions& options, Record& r) { r.Text("file_type", options.FileListing.FileType); }

void LargeFilesCriteria(const ReportOptions& options, Record& r) {
    r.Count("min_size", options.LargeFiles.FileSizeBytes);
}

void DeletionCandidatesCriteria(const ReportOptions& options, Record& r) {
    const DeletionCandidatesOptions& dc = options.DeletionCandidates;
    std::string patterns;
    // Patterns keep this fixed order, joined by single spaces. With Tmp and Zip on the text is
    // "*.tmp *.zip"; with none on, it is empty.
    for (auto [on, pattern] : {std::pair{dc.Tmp, "*.tmp"}, {dc.Bak, "*.bak"}, {dc.Gid, "*.gid"}, {dc.Fts, "*.fts"},
                               {dc.Tilde, "~*"}, {dc.Zip, "*.zip"}})
        if (on) patterns += (patterns.empty() ? "" : " ") + std::string(pattern);
    r.Text("patterns", patterns);
}

void TimeRangeCriteria(const ReportOptions& options, Record& r) {
    const TimeRangeOptions& tr = options.TimeRange;
    r.Text("date_type", DateTypeName(tr.DateType));
    // Both bounds are kept as seconds in the options and converted to file times here.
    r.Time("from", FileTimeFromSeconds(tr.DateFrom));
    r.Time("to", FileTimeFromSeconds(tr.DateTo));
}

ReportRecords FileRecords(ReportContext& context, const ScanBase& scan, DescribeCriteria criteria) {
    // The scan must come from a file kind's scanner, because this cast does not check its type.
    const FileScan& f = static_cast<const FileScan&>(scan);
    const ReportOptions& all = context.Options;
    const CommonReportOptions& o = context.Options.Common(context.Kind());
    ReportRecords records;
    records.Count = f.GetItemCount();
    // Each callback keeps references to the options and the scan, so the records are usable only
    // while both still exist.
    records.Describe = [criteria, &all, &o](Record& r) {
        r.Flag("include_subdirectories", o.IncludeSubdirectories);
        r.Flag("show_hidden", o.ShowHidden);
        r.Flag("show_system", o.ShowSystem);
        r.Flag("show_directories", o.ShowDirectories);
        criteria(all, r);
    };
    records.Item = [&f, &o](int64_t i, Record& r) {
        const FileItem item = f.Item(i);
        const std::string& directory = f.GetItemDirectory(i);
        const std::string_view name = f.GetItemName(i);
        // When the scan records no entry kinds, every item is written as a file.
        r.Text("type", f.HasEntryKind() && item.Has(FileItem::kDirectory) ? "directory" : "file");
        r.Text("path", JoinPath(directory, name));
        r.Text("directory", directory);
        r.Text("name", name);
        r.Count("size", f.GetItemSize(i));
        // Optional keys appear only when their output option is on, so an item's key set follows
        // the options.
        if (o.OutputCompressedSize) r.Count("compressed_size", f.GetItemCompressedSize(i));
        AddTimes(r, o, item);
        if (o.OutputOwner) r.Text("owner", f.GetItemOwner(i));
        r.Flag("hidden", item.Has(FileItem::kHidden));
        r.Flag("system", item.Has(FileItem::kSystem));
        r.Flag("read_only", item.Has(FileItem::kReadOnly));
        r.Flag("archive", item.Has(FileItem::kArchive));
    };
    records.Totals = [&f, &o](Record& r) {
        r.Count("size", f.GetTotalSize());
        if (o.OutputCompressedSize) r.Count("compressed_size", f.GetTotalCompressedSize());
        r.Count("files", static_cast<uint64_t>(f.GetFilesListed()));
        // The directory total is given only when the scan can tell directories from files.
        if (f.HasEntryKind()) r.Count("directories", static_cast<uint64_t>(f.GetDirectoriesListed()));
    };
    return records;
}

ReportRecords DirectoryRecords(ReportContext& context, const ScanBase& scan) {
    const DirectorySizeScan& d = static_cast<const DirectorySizeScan&>(scan);
    const DirectorySizeOptions& o = context.Options.DirectorySize;
    ReportRecords records;
    records.Count = d.GetItemCount();
    records.MapTotalKey = "size";
    // In a detailed report each size covers only the directory's own files, so the map adds
    // subtrees together.
    records.MapOwnSizes = o.ReportType == DirectoryReportType::Detailed;
    records.Describe = [&o](Record& r) {
        r.Text("report_type", o.ReportType == DirectoryReportType::Detailed ? "detailed" : "summary");
    };
    records.Item = [&d, &o](int64_t i, Record& r) {
        const DirectoryItem& item = d.Item(i);
        r.Text("type", "directory");
        r.Text("path", d.GetItemPath(i));
        r.Count("depth", d.GetItemDepth(i));
        r.Count("size", item.TotalSize);
        r.Count("files", item.FileCount);
        if (o.OutputCompressedSize) r.Count("compressed_size", item.TotalCompressedSize);
        if (o.OutputPercentages) {
            r.Real("size_percent", d.GetItemSizePercent(i));
            r.Real("files_percent", d.GetItemFilesPercent(i));
        }
        AddTimes(r, o, item);
        if (o.OutputOwner) r.Text("owner", d.GetItemOwner(i));
    };
    records.Totals = [&d, &o](Record& r) {
        r.Count("size", d.GetTotalSize());
        if (o.OutputCompressedSize) r.Count("compressed_size", d.GetTotalCompressedSize());
        r.Count("files", d.GetTotalFiles());
        // The directory total is the item count, because each item is one directory.
        r.Count("directories", static_cast<uint64_t>(d.GetItemCount()));
    };
    return records;
}

// Total lines have no key of their own. Total, and any value the switch does not list, fall back
// to "directory".
const char* SectionKey(GrowthWriter::Line::Section section) {
    using S = GrowthWriter::Line::Section;
    switch (section) {
    case S::Directory: return "directory";
    case S::NewLargeFile: return "new_large_file";
    case S::VanishedLargeFile: return "vanished_large_file";
    case S::GrownLargeFile: return "grown_large_file";
    case S::ShrunkLargeFile: return "shrunk_large_file";
    case S::Owner: return "owner";
    case S::Total: break;  // the totals record carries them
    }
    return "directory";
}

// The report's words for a line as a key: "(new)" is "new", "unreadable then" is
// "unreadable_then".
std::string PresenceKey(const char* presence) {
    std::string key;
    for (const char* c = presence; *c; ++c)
        if (*c == ' ') key += '_';
        else if (*c != '(' && *c != ')') key += *c;
    return key;
}

ReportRecords GrowthRecords(ReportContext& context, const ScanBase& scan) {
    // As with the other kinds, the cast relies on the scan coming from the Growth scanner.
    const GrowthScan& g = static_cast<const GrowthScan&>(scan);
    // Shared with the records' functions, which outlive this call.
    auto lines = std::make_shared<std::vector<GrowthWriter::Line>>(
        GrowthLines(g.Result(), g.Current().Threshold, context.Options.Growth.OwnerTotals, true));
    ReportRecords records;
    // The lines are computed once, so the count is their number and Item indexes straight into
    // them.
    records.Count = static_cast<int64_t>(lines->size());
    // The map takes its total from the new size and is coloured by each directory's change.
    records.MapTotalKey = "new_size";
    records.MapByChange = true;
    records.Describe = [&g](Record& r) {
        r.Flag("has_earlier", g.Result().HasEarlier);
        // The time and host of the earlier scan are described only when one exists.
        if (const std::optional<ScanSummary>& earlier = g.Earlier()) {
            r.Time("compared_with", FileTimeFromSeconds(earlier->Time));
            r.Text("compared_host", earlier->Host);
        }
    };
    records.Item = [lines](int64_t i, Record& r) {
        const GrowthWriter::Line& l = (*lines)[static_cast<size_t>(i)];
        using S = GrowthWriter::Line::Section;
        r.Text("type", SectionKey(l.Kind));
        // Owner lines put their text under "owner"; every other section uses "path".
        r.Text(l.Kind == S::Owner ? "owner" : "path", *l.Text);
        if (l.Presence) r.Text("presence", PresenceKey(l.Presence));
        // Each size and change key is added only when the line carries it, so a line with no old
        // size has no old_size key.
        if (l.HasOld) r.Count("old_size", l.OldSize);
        if (l.HasNew) r.Count("new_size", l.NewSize);
        if (l.HasChange) r.Signed("change", l.Change);
        if (l.ChangePercent) r.Real("change_percent", *l.ChangePercent);
        if (l.FilesChange) r.Signed("files_change", *l.FilesChange);
    };
    records.Totals = [&g](Record& r) {
        const GrowthTotals& t = g.Result().Totals;
        r.Count("old_size", t.OldSize);
        r.Count("new_size", t.NewSize);
        r.Signed("change", t.Change);
        r.Signed("files_change", t.FilesChange);
        r.Count("old_files", t.OldFiles);
        r.Count("new_files", t.NewFiles);
    };
    return records;
}

// Each call goes through the kind's row, so a kind outside the enumeration gets File Listing's
// records.
ReportRecords RecordsOf(ReportContext& context, const ScanBase& scan) {
    return PartsOf(context.Kind()).Records(context, scan);
}

}  // namespace quillory
