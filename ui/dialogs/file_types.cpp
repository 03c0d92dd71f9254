/*
 * Reads, writes and displays the file-type list text. FileTypes() is a function-local static,
 * built on first call and shared by every caller.
 */
#include "ui/dialogs/file_types.h"

namespace quillory::ui {

FileTypeList& FileTypes() {
    static FileTypeList list;
    return list;
}

void ParseFileTypes(const std::string& text, FileTypeList& list) {
    list.clear();
    size_t at = 0;
    for (;;) {
        const size_t end = text.find(';', at);
        // No further ";", or an empty entry: the rest is not read.
        if (end == std::string::npos || end == at) break;
        const std::string entry = text.substr(at, end - at);
        const size_t comma = entry.find(',');
        if (comma == std::string::npos) {
            // Without a comma, the whole entry is the extensions and the name is empty: "txt;"
            // gives {"", "txt"}.
            list.push_back({std::string(), entry});
        } else {
            // Only the first comma splits: "A,b,c;" gives the name "A" and the extensions "b,c".
            list.push_back({entry.substr(0, comma), entry.substr(comma + 1)});
        }
        at = end + 1;
    }
}

std::string FileTypesText(const FileTypeList& list) {
    std::string text;
    for (const FileTypeEntry& entry : list) {
        text += entry.TypeName;
        text += ',';
        text += entry.Extensions;
        text += ';';
    }
    return text;
}

std::string FileTypeComboText(const FileTypeEntry& entry) {
    std::string text = entry.TypeName + " (";
    bool first = true;
    size_t at = 0;
    const std::string& words = entry.Extensions;
    // Runs of blanks are skipped, so "htm  html" still gives "(*.htm;*.html)".
    while ((at = words.find_first_not_of(' ', at)) != std::string::npos) {
        size_t end = words.find(' ', at);
        if (end == std::string::npos) end = words.size();
        if (!first) text += ';';
        text += "*.";
        text += words.substr(at, end - at);
        first = false;
        at = end;
    }
    text += ')';
    return text;
}

}  // namespace quillory::ui
