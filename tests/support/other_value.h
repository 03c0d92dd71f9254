// A value of an option field other than the one it has, for round trips of every
// row of the option table.
#pragma once

#include <cstdint>
#include <string>

#include "core/option_keys.h"

namespace quillory::testing {

// A whole minute (2024-07-01 09:30 UTC), as settings files keep dates.
inline constexpr int64_t kOtherDate = 1719826200;

// Sets field to a value that differs from base (the field's default in the source
// under test) and that the profile and a settings file both keep.
inline void SetOtherValue(const OptionKey& key, const FieldRef& field, const FieldRef& base) {
    if (key.Format == ValueFormat::FileSize) {
        field.Text() = "4 GB";
        *field.Bytes() = uint64_t{4} << 30;
    } else if (field.IsText()) {
        field.Text() = base.Text() + "/other";
    } else if (key.Format == ValueFormat::Flag) {
        field.SetNumber(base.Number() == 0);
    } else if (key.Format == ValueFormat::Code) {
        field.SetNumber((base.Number() + 1) % static_cast<int64_t>(key.Codes.size()));
    } else if (key.Format == ValueFormat::DateTime) {
        field.SetNumber(base.Number() == kOtherDate ? kOtherDate + 60 : kOtherDate);
    } else {
        field.SetNumber(base.Number() + 7);
    }
}

}  // namespace quillory::testing
