// A size typed into a dialog as Large Files accepts it: digits, blanks and the
// thousands separator, then optionally a unit (KB, MB, GB, TB), and the messages
// that refuse anything else.
#pragma once

#include <QString>
#include <cstdint>

namespace quillory::ui {

struct FileSizeCheck {
    enum Outcome { Accepted, OutOfRange, InvalidCharacter } Result = Accepted;
    uint64_t Bytes = 0;
    // The digits grouped with the thousands separator, and the unit if one was typed.
    QString Text;
};
FileSizeCheck CheckFileSizeText(const QString& text);

// The message that refuses check, naming the field as fieldName ("File Size");
// empty when it was accepted.
QString FileSizeRefusal(const FileSizeCheck& check, const QString& fieldName);

}  // namespace quillory::ui
