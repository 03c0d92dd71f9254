// One row per option key: the field it binds to, its profile key, its settings-file
// key, the kinds that have it, its settings-file default and how its value is
// written. The profile exchange, the settings reader and writer and --help all walk
// this table: a new option is its field, one row here, the code that uses it, its
// control in the kind's dialog (when it has one) and its line in the README's and
// the man page's key tables (tests hold both to the rows). The rows of output
// flags are made from the output fields' rows (core/output_fields.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/field_ref.h"
#include "core/output_fields.h"
#include "core/report_options.h"

namespace quillory {

// How a settings file spells a value.
enum class ValueFormat : uint8_t {
    Flag,      // on only for "Yes"
    Text,      // as written
    Number,    // decimal digits; another text gives 0
    Path,      // as written; "~/" at its start is the home directory; a cut value stops the run
    Code,      // Codes[value]; another text gives value 0, another value Codes[0]
    FileSize,  // a size: digits, optionally with decimals and a unit (KB, MB, GB, TB); else refused
    DateTime,  // a local date-time (YYYYMMDDhhmm or ISO 8601); blank gives now plus NowOffset; else refused
    Percent,   // hundredths of a percent, typed as "12.5" or "12.5%"; else refused
};

// The profile writes a section's keys place by place, in table order within a
// place; the General section's places are written each on its own.
enum class ProfilePlace : uint8_t {
    Format,
    Subfolders,
    Show,
    Output,
    Sort,
    OwnKeys,
    Directory,
    AfterDirectory,
    TypesEditor,  // written only by the file types editor, not on a dialog's OK
    FontSize,
    Margins,
    DateFormat,
    Advanced,
    Walk,  // general keys that every options dialog shows, written on its OK
};

struct OptionKey {
    // The settings file's key; for a per-kind key the name after the kind's code
    // (FileType: FLFileType). Null: the profile's only.
    const char* FileKey = nullptr;
    // The profile's key, in the kind's section or "General". Null: not kept there,
    // and loading the profile gives the field its fresh value.
    const char* ProfileKey = nullptr;
    KindSet Kinds = 0;
    ValueFormat Format = ValueFormat::Text;
    FieldBinding Field;
    // The settings file's default, as a settings file spells it; OtherDefault for
    // the kinds of OtherDefaultKinds. The profile's default is the fresh record's.
    const char* FileDefault = "";
    KindSet OtherDefaultKinds = 0;
    const char* OtherDefault = nullptr;
    std::span<const char* const> Codes = {};
    int32_t NowOffset = 0;
    // A date that ends a range: a time in a repeated hour means its last instant.
    bool EndOfRange = false;
    // A size of digits and separators alone is read as the Large Files size always
    // was (separators ignored; beyond 64 bits the default) rather than refused.
    bool DesignSizeRule = false;
    ProfilePlace Place = ProfilePlace::OwnKeys;

    bool IsGeneral() const { return Kinds == 0; }
    bool Has(ReportKind kind) const { return (Kinds & KindBit(kind)) != 0; }
    const char* FileDefaultFor(ReportKind kind) const {
        return (OtherDefaultKinds & KindBit(kind)) != 0 ? OtherDefault : FileDefault;
    }
    // The whole settings-file key: the kind's code and the name for a per-kind key.
    std::string FileKeyFor(ReportKind kind) const;
};

// In the order the settings file is written: general keys, then each kind's.
std::span<const OptionKey> OptionKeys();

}  // namespace quillory
