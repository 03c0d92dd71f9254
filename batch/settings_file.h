// Fills the options of one report from a batch settings file.
#pragma once

#include <cstdint>
#include <string>

namespace quillory {

class IniFile;

// Reads RunState.SettingsFile (section "Options") into the process-wide options
// and run state. A missing file gives every default. "~/" at the start of a path
// value is the home directory. Returns why the settings cannot drive a run (a path
// value longer than 254 characters), or an empty text.
std::string ReadBatchSettings();
std::string ReadBatchSettings(const IniFile& ini);

// "LFFileSize" rule: digits kept, leading zeros dropped, 5000000 when empty or
// beyond the 64-bit range. Returns the digit string. A unit (KB, MB, GB, TB) at
// the end of the value is taken off first (TakeSizeUnit).
std::string BatchFileSizeDigits(const std::string& value);
// "TRDateFrom"/"TRDateTo" rule: YYYYMMDDhhmm as local time, else fallback.
int64_t BatchDateTime(const std::string& value, int64_t fallback);

}  // namespace quillory

namespace quillory {

// Whether a settings file can drive a batch run. A missing file still gives every
// default, with a warning; a file that cannot be read, is larger than 1 MiB or
// holds NUL bytes is refused rather than read as if it were empty.
struct SettingsFileCheck {
    enum State { Usable, Missing, Refused } State = Usable;
    std::string Message;
    std::string Text;  // the file's text, read once through the checked descriptor
};
SettingsFileCheck CheckSettingsFile(const std::string& path);

inline constexpr size_t kMaxSettingsFileSize = 1 << 20;

}  // namespace quillory
