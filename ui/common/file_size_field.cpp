/*
 * Checks a size typed into a dialog with the settings file's reader, and builds the refusal
 * message for text it cannot read.
 */
#include "ui/common/file_size_field.h"

#include <optional>
#include <string>

#include "core/globals.h"
#include "report/typed_values.h"

namespace quillory::ui {

FileSizeCheck CheckFileSizeText(const QString& text, bool designRule) {
    FileSizeCheck check;
    check.Typed = text;
    // Digits are grouped by the process run state's thousands separator. A refused check keeps
    // Bytes at 0 and Text empty, but keeps Typed for the message.
    const std::optional<FileSizeThreshold> size = ReadSizeText(text.toStdString(), Run().ThousandsSeparator, designRule, false);
    if (!size) {
        check.Result = FileSizeCheck::Refused;
        return check;
    }
    check.Bytes = size->Bytes;
    check.Text = QString::fromStdString(size->Shown);
    return check;
}

QString FileSizeRefusal(const FileSizeCheck& check, const QString& fieldName) {
    if (check.Result == FileSizeCheck::Accepted) return {};
    return QString::fromStdString(ValueRefusal(fieldName.toStdString(), check.Typed.toStdString(), kSizeForms));
}

}  // namespace quillory::ui
