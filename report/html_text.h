// Texts in an HTML page. Names are arbitrary bytes: control characters and bytes
// that are not UTF-8 are shown as the text reports show them (\n, \xff), and markup
// characters as entities, so that no name can add markup or break the encoding.
#pragma once

#include <string>
#include <string_view>

namespace quillory {

void AppendHtmlText(std::string& out, std::string_view text);
std::string HtmlText(std::string_view text);

}  // namespace quillory
