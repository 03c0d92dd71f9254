/*
 * Turns a typed size into a byte count and grouped display text, with one refusal message for each
 * way of failing.
 */
#include "ui/dialogs/file_size_field.h"

#include <optional>
#include <string>

#include "core/globals.h"
#include "report/file_size_text.h"

namespace quillory::ui {

FileSizeCheck CheckFileSizeText(const QString& text) {
    FileSizeCheck check;
    // Starts as out of range, so each early return below (empty text, no digits, FileSizeOf
    // failing) reports OutOfRange.
    check.Result = FileSizeCheck::OutOfRange;
    if (text.isEmpty()) return check;
    std::string typed = text.toStdString();
    const SizeUnit unit = TakeSizeUnit(typed);
    const QString separators = QString::fromStdString(Run().ThousandsSeparator);
    // With no separator configured, a blank takes its place, and blanks are skipped anyway.
    const QChar separator = separators.isEmpty() ? QChar(u' ') : separators.front();
    QString digits;
    bool invalid = false;
    for (QChar c : QString::fromStdString(typed)) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits += c;
        } else if (c != QLatin1Char(' ') && c != separator) {
            invalid = true;
        }
    }
    if (invalid) {
        check.Result = FileSizeCheck::InvalidCharacter;
        return check;
    }
    if (digits.isEmpty()) return check;
    while (digits.size() > 1 && digits.front() == QLatin1Char('0')) digits.remove(0, 1);
    const std::optional<FileSizeThreshold> size = FileSizeOf(digits.toStdString(), unit, Run().ThousandsSeparator);
    if (!size) return check;
    check.Result = FileSizeCheck::Accepted;
    check.Bytes = size->Bytes;
    check.Text = QString::fromStdString(size->Shown);
    return check;
}

QString FileSizeRefusal(const FileSizeCheck& check, const QString& fieldName) {
    switch (check.Result) {
    case FileSizeCheck::Accepted: return {};
    case FileSizeCheck::InvalidCharacter:
        return fieldName + QStringLiteral(" can contain only numbers and thousands separators.");
    case FileSizeCheck::OutOfRange: break;
    }
    // The upper bound is the largest value of the uint64_t Bytes field.
    return fieldName + QStringLiteral(" must contain a number in the range 0 to 18446744073709551615.");
}

}  // namespace quillory::ui
