// Reads values of INI files: sections and keys without regard to case, the first
// key wins, blanks around "=" dropped, matching quotes unwrapped, ";" lines ignored,
// values cut to 254 characters (a settings file keeps to these rules).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace quillory {

class IniFile {
public:
    // A file that cannot be read behaves as an empty one.
    static IniFile Load(const std::string& path);
    static IniFile Parse(std::string_view text);

    // Section and key compared without regard to letter case; the first matching
    // key wins; the value is cut to 254 characters; defaultValue when missing.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue) const;
    // Whether the key's value was longer than 254 characters and so was cut.
    bool IsCut(std::string_view section, std::string_view key) const;

private:
    // lower-cased "section\nkey" -> value
    std::unordered_map<std::string, std::string> values_;
    std::unordered_set<std::string> cut_;
};

}  // namespace quillory
