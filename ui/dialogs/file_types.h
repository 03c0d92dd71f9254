// The user's list of file types for the File Listing: entries of a type name and
// one or more extensions, kept as one text in the profile ("All files,*;...;").
// Plain C++ so that the parser can be tested and fuzzed without a display.
#pragma once

#include <string>
#include <vector>

namespace quillory::ui {

struct FileTypeEntry {
    std::string TypeName;    // "Text files"
    std::string Extensions;  // "htm html": words separated by blanks; "*" for every extension
};

using FileTypeList = std::vector<FileTypeEntry>;

// The program's list, built from FileListingOptions.Filetypes at start-up and
// rebuilt when the Edit File Types dialog is confirmed.
FileTypeList& FileTypes();

// Empties list, then appends the entries of text. Each entry ends with ";" and
// splits at its first ","; an empty entry (";;" or a leading ";") ends the parse,
// and text after the last ";" is ignored. Nothing is trimmed or de-duplicated.
void ParseFileTypes(const std::string& text, FileTypeList& list);

// The list text: "Name,Extensions;" per entry, in list order.
std::string FileTypesText(const FileTypeList& list);

// "Web pages (*.htm;*.html)": the name, a blank, and each extension word as "*."
// plus the word, joined by ";", in parentheses. No words give "Name ()".
std::string FileTypeComboText(const FileTypeEntry& entry);

}  // namespace quillory::ui
