// Any settings file text reads into options without a crash or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "batch/settings_file.h"
#include "core/globals.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillory;
    ResetProcessState();
    ReadBatchSettings(IniFile::Parse(std::string_view(reinterpret_cast<const char*>(data), size)), Options(), Run());
    return 0;
}
