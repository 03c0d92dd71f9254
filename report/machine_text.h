// Texts of the forms programs read (JSON, Prometheus): strings escaped by each
// format's rules, times in ISO 8601. Names are arbitrary bytes, so every writer of
// these forms goes through here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/file_time.h"

namespace quillory {

bool IsValidUtf8(std::string_view text);
std::string Base64(std::string_view bytes);

// text as a JSON string literal, quotes included; text must be valid UTF-8.
void AppendJsonString(std::string& out, std::string_view text);
// "key":"text" when text is valid UTF-8, else "key_bytes":"<base64 of the bytes>",
// so that no name is changed or lost on its way to a script.
void AppendJsonText(std::string& out, std::string_view key, std::string_view text);

// "2026-12-16T01:38:44+01:00": local time with its offset from UTC.
std::string IsoLocalTime(int64_t seconds);
// "2026-12-16T00:38:44Z".
std::string IsoUtcTime(int64_t seconds);

// A Prometheus label value, quotes included: " and line feed escaped as the text
// format requires; bytes that are not UTF-8 (which the format forbids) written as
// the four characters \xNN, as the text reports show them, and a backslash of the
// text doubled, so that no two texts give the same value.
std::string PrometheusLabelValue(std::string_view text);

}  // namespace quillory
