/*
 * Picks files by name alone: some extensions always qualify, while tilde names and *.tmp qualify
 * only when not modified today. WantsFile leaves needsOldDate_ set for the AcceptsFile call that
 * follows it. AcceptsFile then compares the file's local modification date with today_, which
 * OnListingStart takes afresh for each directory.
 */
#include "scan/deletion_candidates_scan.h"

#include <ctime>

#include "scan/sorting.h"

namespace quillory {

int LocalDateKey(int64_t seconds) {
    time_t t = static_cast<time_t>(seconds);
    struct tm local;
    // A time localtime_r cannot convert gives 0, which never equals a real date key.
    if (!localtime_r(&t, &local)) return 0;
    // The key is year * 10000 + month * 100 + day, so keys compare as dates do.
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

DeletionCandidatesScan::DeletionCandidatesScan(ReportContext& context)
    : FileScan(context, ReportKind::DeletionCandidates, false), deletion_(context.Options.DeletionCandidates) {}

void DeletionCandidatesScan::OnListingStart() { today_ = LocalDateKey(context_.Control.Now()); }

bool DeletionCandidatesScan::WantsFile(const WalkEntry& entry, std::string_view extension) const {
    auto is = [&](const char* ext) { return CiCompare(extension, ext) == 0; };
    if ((deletion_.Bak && is("bak")) || (deletion_.Gid && is("gid")) || (deletion_.Fts && is("fts")) ||
        (deletion_.Zip && is("zip"))) {
        needsOldDate_ = false;
        return true;
    }
    needsOldDate_ = true;
    return (deletion_.Tilde && entry.Name.front() == '~') || (deletion_.Tmp && is("tmp"));
}

bool DeletionCandidatesScan::AcceptsFile(const EntryFacts& facts) const {
    if (!needsOldDate_) return true;
    // A file with an unknown modification time is kept as a candidate.
    if (facts.DateModified == kUnknownFileTime) return true;
    return LocalDateKey(FileTimeSeconds(facts.DateModified)) != today_;
}

}  // namespace quillory
