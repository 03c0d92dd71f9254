// Fills the options of one report from a batch settings file.
#pragma once

#include <cstdint>
#include <string>

#include "batch/settings_values.h"

namespace quillory {

class IniFile;
struct ReportOptions;
struct RunState;

// Reads run.SettingsFile (section "Options") into options and run: the general
// keys and those of the kind it names. A missing file gives every default. "~/" at
// the start of a path value is the home directory. Returns why the settings cannot
// drive a run (a path value longer than 254 characters), or an empty text.
std::string ReadBatchSettings(ReportOptions& options, RunState& run);
std::string ReadBatchSettings(const IniFile& ini, ReportOptions& options, RunState& run);

}  // namespace quillory

namespace quillory {

// Whether a settings file can drive a batch run. A file that is missing, cannot be
// read, is larger than 1 MiB or holds NUL bytes is refused rather than read as if it
// were empty; an empty file gives every default.
struct SettingsFileCheck {
    enum State { Usable, Refused } State = Usable;
    std::string Message;
    std::string Text;  // the file's text, read once through the checked descriptor
    bool OthersMayRead = false;  // its group or every user may read it
};
SettingsFileCheck CheckSettingsFile(const std::string& path);

struct GeneralOptions;
// Why HistoryDatabase cannot be used from the checked file: libpq cannot parse it,
// or it holds a password that others may read (passwords belong in ~/.pgpass, which
// libpq reads only when no one else can); "" when it can.
std::string CheckHistoryDatabase(const SettingsFileCheck& check, const GeneralOptions& general);

inline constexpr size_t kMaxSettingsFileSize = 1 << 20;

}  // namespace quillory
