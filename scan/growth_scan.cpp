/*
 * Runs the Growth report's scan. Gather first looks up the earlier scan of the same canonical base
 * and host, then walks the tree through the TreeWalkClient callbacks into the HistoryCollector,
 * then compares the collected scan with the earlier one. RecordHistory writes the current scan
 * only if Gather judged it recordable. Findings turns the comparison into the GrewTooMuch and
 * file-system-change results.
 */
#include "scan/growth_scan.h"

#include "platform/directory_listing.h"
#include "scan/history_access.h"

namespace quillory {

GrowthCompareOptions CompareOptionsOf(const GrowthOptions& o) {
    GrowthCompareOptions compare;
    // Only positive minimums override the filter; 0 keeps what GrowthCompareOptions starts with.
    if (o.MinChangeBytes > 0) compare.Filter.MinChangeBytes = o.MinChangeBytes;
    if (o.MinChangeHundredths > 0) compare.Filter.MinChangeHundredths = static_cast<uint64_t>(o.MinChangeHundredths);
    compare.Filter.Combine = GrowthFilter::Mode::Either;
    // Any sort key other than Path or Size falls to Change.
    compare.Sort = o.SortBy == GrowthSortKey::Path   ? GrowthSort::Path
                   : o.SortBy == GrowthSortKey::Size ? GrowthSort::Size
                                                     : GrowthSort::Change;
    compare.Subtree = o.Figure == GrowthFigure::Subtree;
    return compare;
}

namespace {

std::string FileSystemText(const ScanSummary& scan) {
    // A scan with no file-system type, on device "8:1", reads "unknown on 8:1".
    return (scan.FsType.empty() ? std::string("unknown") : scan.FsType) + " on " + scan.Device;
}

}  // namespace

GrowthScan::GrowthScan(ReportContext& context)
    : ScanBase(context, context.Options.Growth.BaseDirectory, false),
      options_(context.Options.Growth),
      collector_(options_.BaseDirectory, kDefaultRecordingThreshold) {}

void GrowthScan::Gather() {
    // The earlier scan first: a history that cannot be used is known before the walk,
    // and the walk watches the files that were large then.
    const GeneralOptions& general = context_.Options.General;
    const int64_t started = context_.Control.Now();
    // With LastScanBefore the user's cutoff is used; otherwise any scan recorded before this run's
    // start qualifies.
    const int64_t before = options_.CompareWith == GrowthCompare::LastScanBefore ? options_.CompareBefore : started;
    // An empty CompareHost compares with this computer's own scans.
    const std::string& host = options_.CompareHost.empty() ? context_.Run.ComputerName : options_.CompareHost;
    std::optional<RecordedScan> earlier;
    // RecordHistory is passed as create: when nothing is to be recorded, a history file that does
    // not exist yet is no error, only no earlier scan.
    historyProblem_ = FindEarlierScan(context_.Control.History, general, CanonicalBase(options_.BaseDirectory), host, before,
                                      general.RecordHistory, earlier);
    // A lookup that failed is treated as having found nothing, so the comparison runs against no
    // earlier scan.
    if (!historyProblem_.empty()) earlier.reset();
    // Large files of the earlier scan are watched so the collector can report how each of them
    // changed.
    if (earlier) collector_.Watch(earlier->LargeFiles);
    // Read before the walk, as the earlier scan is: this scan is added to them only
    // once its report is written.
    if (historyProblem_.empty() && options_.ReportFormat == ReportFormat::Html)
        recordedScansProblem_ = ListComparableScans(context_.Control.History, general, CanonicalBase(options_.BaseDirectory),
                                                    context_.Run.ComputerName, recordedScans_);

    RecordSearchStart();
    outcome_ = WalkTree(options_.BaseDirectory, *this, mounts_, context_);
    current_ = collector_.Finish(context_.Run.ComputerName, context_.Control.Now());
    // Fills the scan's base, counting and file system, and returns why it cannot be recorded: a
    // stopped walk, an unreadable base, or too many unreadable directories to list.
    notRecorded_ = PrepareForHistory(current_, outcome_, options_.BaseDirectory, fileSystemName_, volumeSource_, general);
    recordable_ = general.RecordHistory && notRecorded_.empty();
    // With recording off the reason is dropped, so NotRecordedBecause stays empty.
    if (!general.RecordHistory) notRecorded_.clear();

    RecordSortStart();
    if (earlier) {
        earlier_ = earlier->Summary;
        // Scans recorded before file systems were kept match any.
        const ScanSummary& then = earlier->Summary;
        // Only when the earlier scan kept its file system; a change in either type or device
        // yields text such as "then ext4 on 8:1, now tmpfs on 0:45".
        if (!then.FsType.empty() && (then.FsType != current_.Summary.FsType || then.Device != current_.Summary.Device))
            fileSystemChange_ = "then " + FileSystemText(then) + ", now " + FileSystemText(current_.Summary);
    }
    // With no earlier scan CompareGrowth gets nullptr.
    result_ = CompareGrowth(earlier ? &*earlier : nullptr, current_, CompareOptionsOf(options_));
    // The large-file lists are computed in every case and emptied here when they are not to be
    // shown.
    if (!options_.ShowLargeFiles) {
        result_.NewLargeFiles.clear();
        result_.VanishedLargeFiles.clear();
        result_.GrownLargeFiles.clear();
        result_.ShrunkLargeFiles.clear();
    }
    RecordSortEnd();
}

std::string GrowthScan::RecordHistory() {
    if (!WillRecord()) return {};
    std::string problem = RecordInHistory(context_.Control.History, context_.Options.General, current_);
    // Cleared even when writing failed, so a second call writes nothing.
    recordable_ = false;
    return problem;
}

void GrowthScan::OnFile(const WalkDirectory& dir, const WalkEntry& entry) {
    EntryFacts facts;
    // An entry whose facts cannot be read is skipped entirely and counts toward no total.
    if (FactsOf(dir, entry, kNeedBasics, facts) != 0) return;
    // As in Directory Size: a later name of a hard-linked file is a file, but its space is
    // already counted, so the two kinds record the same figures of one tree.
    if (!CountsSpace(facts)) facts.Size = facts.AllocatedSize = 0;
    collector_.AddFile(dir.Text, entry.Name, facts);
    totalSize_ += facts.Size;
    // A compressed file adds its allocated size to the compressed total; any other file adds its
    // logical size.
    totalCompressedSize_ += facts.Compressed ? facts.AllocatedSize : facts.Size;
    ++totalFiles_;
}

bool GrowthScan::FoldsFile(const WalkEntry& entry, const EntryFacts& facts) const {
    // Files with several names are never folded: they go through OnFile, where CountsSpace decides
    // which name carries their space.
    return facts.Links < 2 && collector_.OnlyAddsUp(entry.Name, facts);
}

void GrowthScan::OnFolded(const WalkDirectory&, const FoldedFiles& files) {
    collector_.AddFiles(files);
    totalSize_ += files.Size;
    totalCompressedSize_ += files.CompressedSize;
    totalFiles_ += files.Count;
}

ScanFindings GrowthScan::Findings() const {
    ScanFindings findings;
    // False without an earlier scan, and when the limit is 0; Change is cast only once it is
    // positive.
    findings.GrewTooMuch = options_.FailAbove > 0 && result_.HasEarlier && result_.Totals.Change > 0 &&
                           static_cast<uint64_t>(result_.Totals.Change) > options_.FailAbove;
    findings.FileSystemChange = fileSystemChange_;
    return findings;
}

}  // namespace quillory
