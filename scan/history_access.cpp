/*
 * Opens, reads and writes the scan history, which is either a file or a database. A HistorySession
 * holds one open store and a batch of pending scans across calls. Each reading function flushes
 * that batch first, so what it reads includes those scans. StoreFor reuses the open store only
 * while it still names the same place and, for a file, the same inode. Calls made without a
 * session use a temporary one, which flushes when it goes out of scope.
 */
#include "scan/history_access.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "history/history_path.h"
#include "history/history_store.h"

namespace quillory {

namespace {

// The history held open between scans (see HistorySession).
struct OpenHistory {
    HistoryPlace Place;
    // Identity of the history file when it was opened; compared before reuse, so a file replaced
    // or renamed under the same path is opened afresh. Unused for a database.
    dev_t Device = 0;
    ino_t Inode = 0;
    std::unique_ptr<HistoryStore> Store;
};

// lstat, so a symbolic link at path gives the link's own identity, not its target's.
bool FileAt(const std::string& path, dev_t& device, ino_t& inode) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

// Small scans of a held history wait here to be written together: one transaction
// for many bases instead of one each, while a write lock is never kept across a walk.
// Bounded so that a killed run or a power cut loses at most the last second's scans.
constexpr size_t kPendingRows = 50000;
// The row and age limits are checked only when a scan is added; a batch that just waits is written
// by the next read, by a place change, by Close or by the destructor.
constexpr auto kPendingAge = std::chrono::seconds(1);

struct PendingScans {
    HistoryPlace Place;
    std::vector<RecordedScan> Scans;
    size_t Rows = 0;
    std::chrono::steady_clock::time_point Since;
};

// One row for the summary plus one per directory, large file, owner and unreadable directory: 10
// directories, 2 large files, 1 owner and none unreadable give 14.
size_t RowsOf(const RecordedScan& scan, size_t directories) {
    return 1 + directories + scan.LargeFiles.size() + scan.Owners.size() + scan.Unreadable.size();
}

}  // namespace

struct HistorySession::State {
    OpenHistory Kept;
    PendingScans Pending;
};

namespace {

std::string StoreFor(OpenHistory& kept, const HistoryPlace& place, HistoryStore::OpenMode mode, HistoryStore*& store);

// A database connection that failed may have been cut (a server restarted in the
// night): the next scan of the run connects afresh instead of failing in turn.
std::string DroppingFailedConnection(OpenHistory& kept, std::string problem) {
    // Only a database store is dropped; a file store that failed stays held.
    if (!problem.empty() && kept.Place.Database) kept = {};
    return problem;
}

std::string FlushPending(HistorySession::State& held) {
    PendingScans& pending = held.Pending;
    // With nothing waiting no store is opened, so a read of a missing history is not turned into a
    // create.
    if (pending.Scans.empty()) return {};
    HistoryStore* store = nullptr;
    std::string problem = StoreFor(held.Kept, pending.Place, HistoryStore::OpenMode::CreateIfMissing, store);
    if (problem.empty()) problem = store->RecordMany(pending.Scans);
    // The batch is cleared even when opening or writing failed: those scans are not retried, and
    // the problem is returned.
    pending.Scans.clear();
    pending.Rows = 0;
    return DroppingFailedConnection(held.Kept, problem);
}

// A copy of the scan with its directories taken from directories.
RecordedScan WithDirectories(const RecordedScan& scan, const DirectoryRowSource* directories) {
    RecordedScan copy;
    copy.Summary = scan.Summary;
    copy.LargeFiles = scan.LargeFiles;
    copy.Owners = scan.Owners;
    copy.Unreadable = scan.Unreadable;
    // Without a row source the scan's own directories are copied as they are.
    if (!directories) {
        copy.Directories = scan.Directories;
        return copy;
    }
    for (size_t i = 0; i < directories->RowCount(); ++i) {
        std::string_view name;
        const RecordedDirectories::Row row = directories->RowAt(i, name);
        // Add's result is used one-based: the row just added is at at - 1.
        const uint32_t at = copy.Directories.Add(row.Parent, name);
        RecordedDirectories::Row& added = copy.Directories[at - 1];
        added.Files = row.Files;
        added.Size = row.Size;
        added.Allocated = row.Allocated;
    }
    return copy;
}

// Paths are compared as text, so two spellings of one file count as different places.
bool SamePlace(const HistoryPlace& a, const HistoryPlace& b) { return a.Database == b.Database && a.Where == b.Where; }

std::string StoreFor(OpenHistory& kept, const HistoryPlace& place, HistoryStore::OpenMode mode, HistoryStore*& store) {
    // Reset first, so any failure below leaves the caller with a null store.
    store = nullptr;
    dev_t device = 0;
    ino_t inode = 0;
    // The file kept open must still be the one of that name.
    if (kept.Store && SamePlace(kept.Place, place) &&
        (place.Database || (FileAt(place.Where, device, inode) && device == kept.Device && inode == kept.Inode))) {
        store = kept.Store.get();
        return {};
    }
    // Whatever was held is released before the new open, even if that open fails.
    kept = {};
    auto opened = std::make_unique<HistoryStore>();
    if (std::string problem = opened->OpenPlace(place, mode); !problem.empty()) return problem;
    // The identity is taken right after opening; if the path no longer resolves, the opened store
    // is discarded and nothing is kept.
    if (!place.Database && !FileAt(place.Where, kept.Device, kept.Inode))
        return "History file " + place.Where + " vanished while it was opened.";
    kept.Place = place;
    kept.Store = std::move(opened);
    store = kept.Store.get();
    return {};
}

}  // namespace

HistorySession::HistorySession() : state_(std::make_unique<State>()) {}

// A run that ends without Close still writes what waits.
HistorySession::~HistorySession() { FlushPending(*state_); }

std::string HistorySession::Close() {
    std::string problem = FlushPending(*state_);
    // Written first, then released, so the flush can still use the held store.
    state_->Kept = {};
    return problem;
}

std::string CountingOf(const GeneralOptions& general) {
    // Once with StayOnFileSystem gives "links=once;one-fs". Scans are only compared with, and
    // listed beside, scans of the same counting.
    std::string counting = general.CountHardLinks == HardLinkCount::Once ? "links=once" : "links=each";
    if (general.StayOnFileSystem) counting += ";one-fs";
    return counting;
}

std::string HistoryPathOf(const GeneralOptions& general) {
    return general.HistoryFile.empty() ? DefaultHistoryPath() : general.HistoryFile;
}

HistoryPlace HistoryPlaceOf(const GeneralOptions& general) {
    // A database setting wins over a history file.
    if (!general.HistoryDatabase.empty()) return {true, general.HistoryDatabase};
    return {false, HistoryPathOf(general)};
}

std::string PrepareForHistory(RecordedScan& scan, const WalkOutcome& outcome, const std::string& walkBase,
                              const std::string& fsType, const std::string& device, const GeneralOptions& general) {
    scan.Summary.Base = CanonicalBase(walkBase);
    scan.Summary.Counting = CountingOf(general);
    scan.Summary.FsType = fsType;
    scan.Summary.Device = device;
    struct stat st {};
    // Without a device from the walk, the device numbers of the base are used in major:minor form.
    if (scan.Summary.Device.empty() && stat(walkBase.c_str(), &st) == 0)
        scan.Summary.Device = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    // The summary is filled before these checks, so even a scan that will not be recorded carries
    // its base, counting and device.
    if (outcome.Cancelled) return "the scan was stopped before its end";
    if (outcome.BaseUnreadable) return "the base directory could not be read";
    // The outcome counted more unreadable directories than it listed.
    if (outcome.Unreadable.size() < outcome.UnreadableDirectories)
        return "too many directories could not be read to name them all";
    scan.Unreadable.clear();
    for (const UnreadableDirectory& dir : outcome.Unreadable) {
        std::string_view relative(dir.Path);
        // Each unreadable path is made relative to the walk base with no leading slash: base
        // "/srv" and "/srv/a/b" give "a/b".
        if (relative.compare(0, walkBase.size(), walkBase) == 0) relative.remove_prefix(walkBase.size());
        while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
        scan.Unreadable.emplace_back(relative);
    }
    return {};
}

std::string RecordInHistory(HistorySession* session, const GeneralOptions& general, const RecordedScan& scan,
                            const DirectoryRowSource* directories) {
    const HistoryPlace place = HistoryPlaceOf(general);
    if (place.Where.empty()) return "no history file: neither HistoryFile nor a home directory is set";
    // Without a session of the run the history is opened for this use alone.
    HistorySession once;
    // Without a session the temporary one writes directly, and its destructor flushes what it
    // holds.
    HistorySession::State& held = *(session ? session : &once)->state_;
    PendingScans& pending = held.Pending;
    // Scans waiting for another place are written before this place is used.
    if (!pending.Scans.empty() && !SamePlace(pending.Place, place)) {
        if (std::string problem = FlushPending(held); !problem.empty()) return problem;
    }
    const size_t rows = RowsOf(scan, directories ? directories->RowCount() : scan.Directories.size());
    HistoryStore* store = nullptr;
    // Opened now, so that a history that cannot be used is known with this scan.
    std::string problem = StoreFor(held.Kept, place, HistoryStore::OpenMode::CreateIfMissing, store);
    if (!problem.empty()) return problem;
    // Only with a session, and only below kPendingRows rows, is the scan queued; the queued copy
    // takes its directories from the row source.
    if (session && rows < kPendingRows) {
        if (pending.Scans.empty()) pending.Since = std::chrono::steady_clock::now();
        pending.Place = place;
        pending.Scans.push_back(WithDirectories(scan, directories));
        pending.Rows += rows;
        // With 49,990 rows waiting, a scan of 20 rows brings the batch to 50,010 and it is written
        // now; so is any batch at least a second old.
        if (pending.Rows < kPendingRows && std::chrono::steady_clock::now() - pending.Since < kPendingAge) return {};
        return FlushPending(held);
    }
    // A large or sessionless scan is written directly, after anything waiting, so scans reach the
    // history in the order given.
    if (std::string flushed = FlushPending(held); !flushed.empty()) return flushed;
    // Any problem of the write also drops a failed database connection.
    return DroppingFailedConnection(held.Kept, directories ? store->Record(scan, *directories) : store->Record(scan));
}

std::string FindEarlierScan(HistorySession* session, const GeneralOptions& general, const std::string& base, const std::string& host,
                            int64_t before, bool create, std::optional<RecordedScan>& found) {
    found.reset();
    const HistoryPlace place = HistoryPlaceOf(general);
    // A missing place is an error only when this scan is to be recorded.
    if (place.Where.empty()) return create ? "no history file: neither HistoryFile nor a home directory is set" : "";
    struct stat st;
    // No history yet is no error when nothing is to be recorded: this is the first scan.
    // Scans waiting to be written may be of this very base.
    HistorySession once;
    HistorySession::State& held = *(session ? session : &once)->state_;
    // Scans waiting to be written may be of this very base, so they are flushed before the lookup.
    if (std::string problem = FlushPending(held); !problem.empty()) return problem;
    // A missing history file when not recording means this is the first scan: no error, and found
    // stays empty.
    if (!create && !place.Database && lstat(place.Where.c_str(), &st) != 0) return {};
    HistoryStore* store = nullptr;
    // A database's tables are made on first use by whichever host comes first.
    if (std::string problem = StoreFor(held.Kept, place, create || place.Database ? HistoryStore::OpenMode::CreateIfMissing
                                                                       : HistoryStore::OpenMode::ExistingOnly, store);
        !problem.empty())
        return problem;
    std::optional<ScanSummary> summary;
    if (std::string problem = store->PreviousScan(base, host, CountingOf(general), before, -1, summary); !problem.empty()) return problem;
    // No earlier scan of this base, host and counting is no error.
    if (!summary) return {};
    RecordedScan scan;
    if (std::string problem = store->LoadScan(summary->Id, scan); !problem.empty()) return problem;
    found = std::move(scan);
    return {};
}

std::string ListComparableScans(HistorySession* session, const GeneralOptions& general, const std::string& base,
                                const std::string& host, std::vector<ScanSummary>& scans) {
    scans.clear();
    const HistoryPlace place = HistoryPlaceOf(general);
    struct stat st;
    // A missing place or file yields an empty list and no error.
    if (place.Where.empty() || (!place.Database && lstat(place.Where.c_str(), &st) != 0)) return {};
    HistorySession once;
    HistorySession::State& held = *(session ? session : &once)->state_;
    if (std::string problem = FlushPending(held); !problem.empty()) return problem;
    HistoryStore* store = nullptr;
    if (std::string problem = StoreFor(held.Kept, place, place.Database ? HistoryStore::OpenMode::CreateIfMissing
                                                                        : HistoryStore::OpenMode::ExistingOnly, store);
        !problem.empty())
        return DroppingFailedConnection(held.Kept, problem);
    std::vector<ScanSummary> all;
    if (std::string problem = store->ListScans(all, base); !problem.empty())
        return DroppingFailedConnection(held.Kept, problem);
    const std::string counting = CountingOf(general);
    // Only scans of the same host and counting are kept, then sorted oldest first; stable_sort
    // keeps the store's order for equal times.
    for (ScanSummary& s : all)
        if (s.Host == host && s.Counting == counting) scans.push_back(std::move(s));
    std::stable_sort(scans.begin(), scans.end(), [](const ScanSummary& a, const ScanSummary& b) { return a.Time < b.Time; });
    return {};
}

std::string ReadHistory(HistorySession* session, const GeneralOptions& general,
                        const std::function<std::string(HistoryStore&)>& use) {
    const HistoryPlace place = HistoryPlaceOf(general);
    if (place.Where.empty()) return "no history file: neither HistoryFile nor a home directory is set";
    HistorySession once;
    HistorySession::State& held = *(session ? session : &once)->state_;
    // Scans waiting to be written belong in what is read.
    if (std::string problem = FlushPending(held); !problem.empty()) return problem;
    HistoryStore* store = nullptr;
    // A history file must already exist here; a database's tables are not created by a read.
    if (std::string problem = StoreFor(held.Kept, place, HistoryStore::OpenMode::ExistingOnly, store); !problem.empty())
        return DroppingFailedConnection(held.Kept, problem);
    // A problem returned by use also drops a failed database connection.
    return DroppingFailedConnection(held.Kept, use(*store));
}

}  // namespace quillory
