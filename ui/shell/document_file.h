// Reading a file the user asked to open (command line, second start, File > Open,
// recent files) or the report work file, for a report window.
#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace quillory::ui {

// Above this a file is loaded only when the user agrees: a report window needs about
// ten times a file's size in memory and is slow to fill. Reports the program writes
// without asking (up to 50000 items) stay well below it.
constexpr qint64 kLargeDocumentBytes = 32 * 1024 * 1024;

// The file's bytes in bytes. Refuses anything but a regular file without waiting on
// it (a FIFO, a device such as /dev/zero), asks before reading a file larger than
// largeBytes when askIfLarge, and tells the user, over parent, why it did not read.
// Returns whether it read.
bool ReadDocumentFile(QWidget* parent, const QString& path, bool askIfLarge, QByteArray& bytes,
                      qint64 largeBytes = kLargeDocumentBytes);

}  // namespace quillory::ui
