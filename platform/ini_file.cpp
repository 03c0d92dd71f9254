#include "platform/ini_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/read_file.h"

namespace quillory {

namespace {

// Values longer than this are cut, and path values so cut are refused by the caller.
constexpr size_t kMaxValueLength = 254;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string Lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

std::string MapKey(std::string_view section, std::string_view key) {
    return Lower(section) + '\n' + Lower(key);
}

// Cuts text to at most max bytes without splitting a UTF-8 sequence, so that a
// long path never ends in half a character.
std::string_view CutToLength(std::string_view text, size_t max) {
    if (text.size() <= max) return text;
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

IniFile IniFile::Load(const std::string& path) {
    std::string text;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return IniFile{};
    // A half-read file would give half the values: treat it as unreadable.
    if (ReadRest(fd, text) != 0) text.clear();
    close(fd);
    return Parse(text);
}

IniFile IniFile::Parse(std::string_view text) {
    IniFile ini;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    bool inSection = false;
    std::string section;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        line = Trim(line);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            // A header without its bracket is no header; the section goes on.
            if (close == std::string_view::npos) continue;
            section = std::string(Trim(line.substr(1, close - 1)));
            inSection = true;
            continue;
        }
        size_t equals = line.find('=');
        if (!inSection || equals == std::string_view::npos) continue;

        std::string_view key = Trim(line.substr(0, equals));
        std::string_view value = Unquote(Trim(line.substr(equals + 1)));
        // The first value of a key wins, even across repeated sections.
        std::string mapKey = MapKey(section, key);
        if (ini.values_.count(mapKey)) continue;
        if (value.size() > kMaxValueLength) ini.cut_.insert(mapKey);
        ini.values_.emplace(std::move(mapKey), std::string(CutToLength(value, kMaxValueLength)));
    }
    return ini;
}

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view defaultValue) const {
    auto it = values_.find(MapKey(section, key));
    if (it != values_.end()) return it->second;
    return std::string(CutToLength(defaultValue, kMaxValueLength));
}

bool IniFile::IsCut(std::string_view section, std::string_view key) const {
    return cut_.count(MapKey(section, key)) != 0;
}

}  // namespace quillory
