// Texts in an HTML page. Names are arbitrary bytes: control characters and bytes
// that are not UTF-8 are shown as the text reports show them (\n, \xff), and markup
// characters as entities, so that no name can add markup or break the encoding.
#pragma once

#include <string>
#include <string_view>

namespace quillory {

void AppendHtmlText(std::string& out, std::string_view text);
std::string HtmlText(std::string_view text);

// One item of a picture's legend: a small SVG of the given width holding shape
// (markup of the program's own), then label.
void AppendLegendItem(std::string& out, int width, std::string_view shape, std::string_view label);

}  // namespace quillory
