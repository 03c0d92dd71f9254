// A size typed into a dialog, read by the same reader as the settings file's sizes,
// and the message that refuses what cannot be read exactly.
#pragma once

#include <QString>
#include <cstdint>

namespace quillory::ui {

struct FileSizeCheck {
    enum Outcome { Accepted, Refused } Result = Accepted;
    uint64_t Bytes = 0;
    // The digits grouped with the thousands separator, and the unit if one was typed.
    QString Text;
    QString Typed;  // as typed, for the refusal
};
// designRule: digits and separators alone are read as the Large Files size always
// was (see ReadSizeText).
FileSizeCheck CheckFileSizeText(const QString& text, bool designRule = true);

// The message that refuses check, naming the field as fieldName ("File Size"), in
// the words a settings file's refusal uses; empty when it was accepted.
QString FileSizeRefusal(const FileSizeCheck& check, const QString& fieldName);

}  // namespace quillory::ui
