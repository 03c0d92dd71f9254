// A history of three hosts for the Fleet summary's tests, the same in either store.
#pragma once

#include <string>
#include <vector>

#include "history/history_store.h"

namespace quillory::testing {

// The latest scans are a day before FixedNow(), the ones compared with two days.
//   web1 /srv/share   65,000 -> 87,000 bytes: logs/app grew, home shrank, tmp is new;
//                     a scan between them counted space otherwise and is passed over
//   web2 /srv/share   one scan of 9,000 bytes
//   web2 /data        1,000,100 -> 900,100 bytes
//   "db\t1\n\xff"     /x\x01y/\xfe (a host and base another host could have written)
//                     1,000 -> 3,000 bytes, all of it in "q\tr"
std::string RecordFleet(HistoryStore& store);

// The Regular Fleet summary of every host of that history, from the column titles on.
std::vector<std::string> FleetTable();

}  // namespace quillory::testing
