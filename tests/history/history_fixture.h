// Recorded scans made up for the history tests.
#pragma once

#include <sqlite3.h>

#include <string>

#include "history/history_records.h"

namespace quillory::testing {

// A scan of base at time with count directories "d0".."d<count-1>" (d<i> of i files
// and i * 1000 bytes) and large files "d<i>/big" of 100 MB + i bytes, every step-th.
RecordedScan MadeScan(const std::string& base, int64_t time, int count = 3, int largeStep = 1);

// The first column of the first row of sql on the database at path, as text.
std::string QueryText(const std::string& path, const std::string& sql);

}  // namespace quillory::testing
