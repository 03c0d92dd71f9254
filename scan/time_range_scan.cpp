/*
 * Selects entries for the time-range report in two steps. WantsFile and WantsDirectory first
 * screen an entry, before any facts are read, by the hidden and system options, ShowDirectories
 * and a valid date type. AcceptsFile or AcceptsDirectory then keep it only when its chosen time,
 * in whole seconds, lies within DateFrom to DateTo inclusive.
 */
#include "scan/time_range_scan.h"

#include "scan/file_listing_scan.h"

namespace quillory {

TimeRangeScan::TimeRangeScan(ReportContext& context)
    : FileScan(context, ReportKind::TimeRange, true), range_(context.Options.TimeRange) {}

bool TimeRangeScan::ValidDateType() const {
    auto type = static_cast<int32_t>(range_.DateType);
    // Any other value has WantsFile and WantsDirectory reject every entry, so InRange never falls
    // back to the modified time for it.
    return type >= 0 && type <= 2;
}

unsigned TimeRangeScan::FactsNeeded() const {
    unsigned needs = FileScan::FactsNeeded();
    if (range_.DateType == DateType::Created) needs |= kNeedBirthTime;
    return needs;
}

bool TimeRangeScan::InRange(const EntryFacts& facts) const {
    FileTime time = range_.DateType == DateType::Accessed  ? facts.DateAccessed
                    : range_.DateType == DateType::Created ? facts.DateCreated
                                                           : facts.DateModified;
    // An entry whose chosen time is unknown never matches, however wide the range.
    if (time == kUnknownFileTime) return false;
    int64_t seconds = FileTimeSeconds(time);
    return range_.DateFrom <= seconds && seconds <= range_.DateTo;
}

bool TimeRangeScan::WantsFile(const WalkEntry& entry, std::string_view) const {
    return PassesHiddenAndSystem(range_, entry) && ValidDateType();
}

bool TimeRangeScan::AcceptsFile(const EntryFacts& facts) const { return InRange(facts); }

bool TimeRangeScan::WantsDirectory(const WalkEntry&) { return range_.ShowDirectories && ValidDateType(); }

}  // namespace quillory
