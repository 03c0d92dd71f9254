// What every scanner shares besides the walk: the facts of the searched volume,
// the owner column's look-ups, totals and the column widths left for the writer.
// Making a scanner reads nothing; Scan() does the whole work, so that a scanner can
// be made, handed to its caller and given its hooks before it runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/file_time.h"
#include "core/report_context.h"
#include "platform/owners.h"
#include "platform/volumes.h"
#include "scan/hard_links.h"
#include "scan/tree_walk.h"

namespace quillory {

// What a scan tells the run's exit status besides its report.
struct ScanFindings {
    bool GrewTooMuch = false;        // the total grew by more than its limit
    std::vector<std::string> Grown;  // a Fleet summary: what grew past it ("host:base")
    std::string FileSystemChange;    // the base is on another file system than then
};

class ScanBase {
public:
    virtual ~ScanBase() = default;

    // Resets the statistics, settles the volume facts of the base, then walks (or
    // reads the history) and sorts. Runs once; later calls do nothing.
    void Scan();

    const std::string& GetVolumeLabel() const { return volumeLabel_; }
    const std::string& GetFileSystemName() const { return fileSystemName_; }
    uint64_t GetTotalSize() const { return totalSize_; }
    uint64_t GetTotalCompressedSize() const { return totalCompressedSize_; }
    double GetOverallCompressionRatio() const { return CompressionRatio(totalSize_, totalCompressedSize_); }
    // Esc stopped the walk: the items are those found until then.
    bool WasCancelled() const { return outcome_.Cancelled; }
    uint64_t GetUnreadableDirectories() const { return outcome_.UnreadableDirectories; }
    const std::vector<UnreadableDirectory>& GetUnreadable() const { return outcome_.Unreadable; }
    // Mount points below the base that a walk kept on one file system did not enter.
    uint64_t GetMountsNotEntered() const { return outcome_.MountsNotEntered; }
    const std::vector<std::string>& GetFirstMountsNotEntered() const { return outcome_.FirstMountsNotEntered; }
    // Whether the files counted include any with several names, and how they counted.
    bool HasHardLinks() const { return links_.Seen(); }
    bool CountsHardLinksOnce() const { return links_.Once(); }
    // Why the history of scans could not be read or written; empty when it could
    // or was not used.
    const std::string& GetHistoryProblem() const { return historyProblem_; }
    // Records the scan in the history: called only once its report was written
    // whole, so that a report never seen never uses up the growth it found. Returns
    // why it could not be, or "".
    virtual std::string RecordHistory() { return {}; }
    // What the finished scan found that the run's exit status depends on.
    virtual ScanFindings Findings() const { return {}; }

    // (size - compressed) / size in percent; 0 for an empty size.
    static double CompressionRatio(uint64_t size, uint64_t compressed);

protected:
    // Keeps what a scan of baseDirectory needs; reads nothing.
    ScanBase(ReportContext& context, std::string baseDirectory, bool outputOwner);

    // The kind's own work, once the volume is known: its walk and sort.
    virtual void Gather() = 0;

    // Owner text for the owner column; empty when the column is off or the file
    // system keeps no owners.
    std::string OwnerOf(int dirFd, const char* name, uid_t uid);
    bool OwnersWanted() const { return ownersWanted_; }
    // Whether owner names need the entry's directory (its access ACL).
    bool OwnersReadThroughDirectory() const {
        return ownersWanted_ && context_.Options.General.ExtendedOwnerProcessing;
    }

    // Whether a file's size counts in space totals (a later name of a file with
    // several names does not, when they count once).
    bool CountsSpace(const EntryFacts& facts) { return links_.Counts(facts); }

    // Characters of a number in the report's thousands grouping.
    size_t NumberWidth(uint64_t value) const;

    void RecordSearchStart();
    void RecordSortStart();
    void RecordSortEnd();

    ReportContext& context_;
    MountTable mounts_;
    std::string volumeLabel_;
    std::string fileSystemName_;
    std::string volumeSource_;  // the mount's source: the device, or the server's share
    bool isVolumeRoot_ = false;
    uint64_t totalSize_ = 0;
    uint64_t totalCompressedSize_ = 0;
    WalkOutcome outcome_;
    std::string historyProblem_;

private:
    void SettleVolume();

    std::string baseDirectory_;
    bool outputOwner_;
    bool scanned_ = false;
    HardLinks links_;
    bool ownersWanted_ = false;
    OwnerLookup owners_;
};

// Characters of a number formatted with the thousands separator.
size_t FormattedWidth(const std::string& thousandsSeparator, uint64_t value);

}  // namespace quillory
