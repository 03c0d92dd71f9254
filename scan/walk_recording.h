// The events of a walk as a worker records them for the main walk to replay: the
// client's calls, with the entries' facts read by the worker, and what the walk
// itself notes (directories it could not read or did not enter).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/directory_listing.h"
#include "scan/subtree_shares.h"
#include "scan/tree_walk.h"

namespace quillory {

enum class WalkEvent : char {
    kFile = 'F',
    kDirectory = 'D',    // then what walking it gave, ended by kChildEnd
    kStart = 'S',        // OnDirectoryStart of the directory whose entry came last
    kEnd = 'E',
    kChildEnd = 'C',     // nothing more below the last kDirectory not ended yet
    kUnreadable = 'U',
    kNotEntered = 'N',
    kShared = 'R',       // the last kDirectory was walked into another recording
    kFolded = 'G',       // files of the directory being walked, added up
};

void RecordMark(Recording& out, WalkEvent event);
// With the facts the client asks for, read now; an entry whose facts cannot be read
// is recorded without them, and its client finds out as the walk alone would.
void RecordEntry(Recording& out, int dirFd, const WalkEntry& entry, unsigned needs);
void RecordPath(Recording& out, WalkEvent event, const std::string& path, int error);
void RecordShared(Recording& out, Recording* share);
void RecordFolded(Recording& out, const FoldedFiles& files);

struct RecordedEvent {
    WalkEvent Event;
    WalkEntry Entry;      // kFile, kDirectory; Facts points into Stored
    EntryFacts Stored;
    std::string_view Path;  // kUnreadable, kNotEntered
    int Error = 0;
    Recording* Share = nullptr;
    FoldedFiles Folded;   // kFolded
};

// The next event; false when the recording ended before it.
bool NextRecordedEvent(Recording& in, unsigned needs, RecordedEvent& event);

// The client of a worker's walk: it records every call, the files that client
// folds added up per directory.
class Recorder : public TreeWalkClient {
public:
    Recorder(Recording& out, unsigned needs, const TreeWalkClient& client) : out_(out), needs_(needs), client_(client) {}
    void OnDirectoryStart(const WalkDirectory&) override {
        folded_.emplace_back();
        RecordMark(out_, WalkEvent::kStart);
    }
    void OnDirectoryEnd(const WalkDirectory&) override {
        if (!folded_.back().Empty()) RecordFolded(out_, folded_.back());
        folded_.pop_back();
        RecordMark(out_, WalkEvent::kEnd);
        out_.PublishIfWanted();
    }
    void OnFile(const WalkDirectory& dir, const WalkEntry& entry) override;
    bool OnDirectory(const WalkDirectory& dir, const WalkEntry& entry) override {
        RecordEntry(out_, dir.Fd, entry, needs_);
        return true;
    }
    bool WalksSubdirectories() const override { return true; }
    unsigned FactsNeeded() const override { return needs_; }

private:
    Recording& out_;
    const unsigned needs_;
    const TreeWalkClient& client_;
    std::vector<FoldedFiles> folded_;  // per directory started
};

}  // namespace quillory
