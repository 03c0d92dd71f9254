#include "scan/growth_scan.h"

#include "platform/directory_listing.h"
#include "scan/history_access.h"

namespace quillory {

namespace {

GrowthCompareOptions CompareOptionsOf(const GrowthOptions& o) {
    GrowthCompareOptions compare;
    if (o.MinChangeBytes > 0) compare.Filter.MinChangeBytes = o.MinChangeBytes;
    if (o.MinChangePercent > 0) compare.Filter.MinChangePercent = static_cast<uint64_t>(o.MinChangePercent);
    compare.Filter.Combine = GrowthFilter::Mode::Either;
    compare.Sort = o.SortBy == GrowthSortKey::Path   ? GrowthSort::Path
                   : o.SortBy == GrowthSortKey::Size ? GrowthSort::Size
                                                     : GrowthSort::Change;
    return compare;
}

}  // namespace

GrowthScan::GrowthScan(ReportContext& context)
    : ScanBase(context, context.Options.Growth.BaseDirectory, false),
      options_(context.Options.Growth),
      collector_(options_.BaseDirectory, kDefaultRecordingThreshold) {
    RecordSearchStart();
    outcome_ = WalkTree(options_.BaseDirectory, *this, mounts_, context_);
    const int64_t now = context.Control.Now();
    const RecordedScan current = collector_.Finish(context.Run.ComputerName, now);

    RecordSortStart();
    const GeneralOptions& general = context.Options.General;
    const int64_t before = options_.CompareWith == GrowthCompare::LastScanBefore ? options_.CompareBefore : now;
    std::optional<RecordedScan> earlier;
    historyProblem_ = FindEarlierScan(general, current.Summary.Base, before, earlier);
    if (earlier) earlier_ = earlier->Summary;
    result_ = CompareGrowth(earlier ? &*earlier : nullptr, current, CompareOptionsOf(options_));
    if (!options_.ShowLargeFiles) {
        result_.NewLargeFiles.clear();
        result_.VanishedLargeFiles.clear();
        result_.GrownLargeFiles.clear();
    }
    // A walk stopped by Esc saw only part of the tree: it must not become the scan
    // that the next report compares with.
    if (general.RecordHistory && !outcome_.Cancelled && historyProblem_.empty())
        historyProblem_ = RecordInHistory(general, current);
    RecordSortEnd();
}

void GrowthScan::OnFile(const WalkDirectory& dir, const WalkEntry& entry) {
    EntryFacts facts;
    if (FactsOf(dir, entry, kNeedBasics, facts) != 0) return;
    collector_.AddFile(dir.Text, entry.Name, facts);
    totalSize_ += facts.Size;
    totalCompressedSize_ += facts.Compressed ? facts.AllocatedSize : facts.Size;
    ++totalFiles_;
}

bool GrowthScan::GrewTooMuch() const {
    return options_.FailAbove > 0 && result_.HasEarlier && result_.Totals.Change > 0 &&
           static_cast<uint64_t>(result_.Totals.Change) > options_.FailAbove;
}

}  // namespace quillory
