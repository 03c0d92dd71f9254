// The layout of the history database and the steps that bring older layouts up to
// date. PRAGMA user_version holds the layout's number.
#pragma once

#include <sqlite3.h>

#include <string>

namespace quillory {

inline constexpr int kHistorySchemaVersion = 3;
// PRAGMA application_id of a history file ("QUIL"), so that another program's
// database is not taken for an empty history.
inline constexpr int kHistoryApplicationId = 0x5155494c;

// Creates the tables or upgrades them to kHistorySchemaVersion, inside the caller's
// write transaction. Returns an error message naming the file, or "".
std::string BringSchemaUpToDate(sqlite3* db, const std::string& name);

}  // namespace quillory
