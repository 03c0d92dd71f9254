// The start-up that both modes share, in its order: the mode, the locale's
// separators (which reading the options needs), the options themselves, then the
// computer's and the locale's other facts.
#pragma once

#include <functional>
#include <string>

namespace quillory {

// loadOptions reads the settings file (batch mode) or the profile (the window);
// false from it stops the start-up, and StartUp returns false.
bool StartUp(bool batchMode, const std::string& settingsFile, const std::function<bool()>& loadOptions);

}  // namespace quillory
