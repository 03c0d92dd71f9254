#include "batch/start_up.h"

#include "core/globals.h"
#include "platform/system_info.h"

namespace quillory {

bool StartUp(bool batchMode, const std::string& settingsFile, const std::function<bool()>& loadOptions) {
    RunState& run = Run();
    run.BatchMode = batchMode;
    run.SettingsFile = settingsFile;
    TakeSeparators();
    if (!loadOptions()) return false;
    TakeSystemFacts();
    TakeMeasurementSystem();
    return true;
}

}  // namespace quillory
