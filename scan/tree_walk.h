// The one walk that every scanner uses: depth first, entries in the order the file
// system returns them, each directory's contents walked before its next sibling.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

class MountTable;
struct ReportContext;
struct ReportControl;

struct WalkDirectory {
    int Fd;                    // open descriptor of the directory being listed
    const std::string& Text;   // the directory as handed to the walk (base as configured)
    uint32_t Depth;            // 0 for the base directory
};

struct EntryFacts;

// Files of one directory added up on a worker thread, for a client that only adds
// them up (TreeWalkClient::FoldsFile).
struct FoldedFiles {
    uint64_t Count = 0;
    uint64_t Size = 0;
    uint64_t AllocatedSize = 0;
    uint64_t CompressedSize = 0;  // allocated for compressed files, else size
    struct Owner {
        uid_t Uid;
        uint64_t Files;
        uint64_t Size;
    };
    std::vector<Owner> Owners;

    bool Empty() const { return Count == 0; }
    void Add(const EntryFacts& facts);
};

struct WalkEntry {
    std::string_view Name;     // NUL-terminated in its buffer
    bool IsDirectory;
    bool IsSystem;             // device node, FIFO or socket
    bool IsHidden;             // name starts with "."
    // Facts read ahead by the walk's helper threads, with the needs they cover; null
    // when the entry was not read ahead (or could not be).
    const EntryFacts* Facts = nullptr;
    unsigned FactsCover = 0;
};

// The entry's facts: those read ahead when they cover needs, else from the file
// system now. Returns 0 or an errno value.
int FactsOf(const WalkDirectory& dir, const WalkEntry& entry, unsigned needs, EntryFacts& facts);

class TreeWalkClient {
public:
    virtual ~TreeWalkClient() = default;
    virtual void OnDirectoryStart(const WalkDirectory&) {}
    virtual void OnDirectoryEnd(const WalkDirectory&) {}
    virtual void OnFile(const WalkDirectory& dir, const WalkEntry& entry) = 0;
    // Returns true when the directory is to be walked.
    virtual bool OnDirectory(const WalkDirectory& dir, const WalkEntry& entry) = 0;
    // Whether OnDirectory will walk subdirectories, and the entry facts it will ask
    // for, which the walk's helpers read ahead.
    virtual bool WalksSubdirectories() const { return false; }
    virtual unsigned FactsNeeded() const { return 0; }
    // Whether it asks for the facts of (nearly) every entry. A client that picks its
    // files by name and reads the facts of the few it picks has them read on demand:
    // reading every entry's facts ahead would only double the work.
    virtual bool FactsOfEveryEntry() const { return true; }
    // Whether it reads through WalkDirectory::Fd beyond FactsOf with FactsNeeded (it
    // picks files by name and reads their facts itself, or reads their ACLs). Parts
    // of the tree that other threads walked reach the client with no descriptor.
    virtual bool ReadsThroughDirectory() const { return !FactsOfEveryEntry(); }
    // Whether a file whose facts were read may reach the client only in the sum of
    // its directory's files (OnFolded), not by OnFile: true for a client that adds
    // up such files and nothing else, whatever their order. Called on the workers
    // that walk parts of the tree, so it reads only what does not change during the
    // walk. Files that stay apart keep their order.
    virtual bool FoldsFile(const WalkEntry&, const EntryFacts&) const { return false; }
    // The folded files of dir, before its OnDirectoryEnd.
    virtual void OnFolded(const WalkDirectory&, const FoldedFiles&) {}
};

// The threads a walk uses for a setting of GeneralOptions.WalkThreads (unless the
// control overrides it): 0 is four per core the process may use (at most 64), 1 the
// walk alone; more read directories and their entries' facts ahead of the walk. The
// items and their order are the same either way.
unsigned WalkThreads(const ReportControl& control, int32_t setting);
// Whether the walk starts alone and the other threads join once it waits for the
// disk or the network: on fewer than four cores, for every thread count, and
// always when the control names the run after which they join.
bool HelpersJoinWhenWaiting(const ReportControl& control);

struct UnreadableDirectory {
    std::string Path;
    int Error;  // errno
};

struct WalkOutcome {
    bool BaseUnreadable = false;
    bool Cancelled = false;     // Esc stopped the walk
    uint64_t UnreadableDirectories = 0;
    // The first of them, with the reason, for the batch run's messages.
    std::vector<UnreadableDirectory> Unreadable;
    // With StayOnFileSystem: the mount points below the base left out, and the first
    // few of them by path.
    uint64_t MountsNotEntered = 0;
    std::vector<std::string> FirstMountsNotEntered;
};

// Mount points not entered that a walk keeps by path.
inline constexpr size_t kMountsNotEnteredKept = 5;

// At most this many directory descriptors are open at once, however deep the tree;
// fewer when the descriptor limit leaves less room.
inline constexpr size_t kMaxOpenLevels = 1024;

// Walks baseDirectory. Counts every entry but "." and ".." in the context's
// statistics and progress, and stops early when its control block is cancelled.
// Symbolic links are never followed; pseudo file systems (per mounts) are not entered
// unless the base lies in one, nor, with the options' StayOnFileSystem, any file
// system but the base's; a directory already on the current path (reached again
// through a bind mount) is not entered twice.
WalkOutcome WalkTree(const std::string& baseDirectory, TreeWalkClient& client, const MountTable& mounts,
                     ReportContext& context);

// "dir" + "/" + name, without doubling a trailing "/".
std::string JoinPath(const std::string& dir, std::string_view name);

}  // namespace quillory
