/*
 * Reads a path the user chose into a byte array, refusing anything but a regular file, optionally
 * asking before a file above a size limit, and telling the user in a message box why it read
 * nothing. ReadDocumentFile drives the steps: OpenRegularFile gives the descriptor, size, error
 * and a kind text, DescriptorCloser closes that descriptor on every later return, and ReadUpTo
 * reads it in bounded chunks.
 */
#include "ui/shell/document_file.h"

#include <system_error>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <cerrno>
#include <new>

#include "platform/regular_file.h"

namespace quillory::ui {

namespace {

// Closes the descriptor when it leaves scope; copying is deleted so no two objects close the same
// one.
class DescriptorCloser {
public:
    explicit DescriptorCloser(int fd) : fd_(fd) {}
    ~DescriptorCloser() { close(fd_); }
    DescriptorCloser(const DescriptorCloser&) = delete;
    DescriptorCloser& operator=(const DescriptorCloser&) = delete;

private:
    int fd_;
};

// At most limit bytes: a file that grows while it is read, or a pseudo file that
// reports no size, cannot take more than was agreed to.
std::error_code ReadUpTo(int fd, qint64 expected, qint64 limit, QByteArray& bytes) {
    bytes.clear();
    bytes.reserve(std::min(expected, limit));
    char chunk[64 * 1024];
    while (bytes.size() < limit) {
        // Each read asks for the smaller of the chunk and what limit still allows, so bytes never
        // passes limit: with limit 100 KiB, the second read asks for 36 KiB.
        const ssize_t n = read(fd, chunk, static_cast<size_t>(std::min<qint64>(sizeof chunk, limit - bytes.size())));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::error_code(errno, std::generic_category());
        if (n == 0) break;
        bytes.append(chunk, n);
    }
    return {};
}

void Tell(QWidget* parent, const QString& text) { QMessageBox::warning(parent, QStringLiteral("Quillory"), text); }

QString ErrorText(const std::error_code& error) { return QString::fromLocal8Bit(error.message().c_str()); }

}  // namespace

bool ReadDocumentFile(QWidget* parent, const QString& path, bool askIfLarge, QByteArray& bytes, qint64 largeBytes) {
    const QString shown = QDir::toNativeSeparators(path);
    const OpenedRegularFile file = OpenRegularFile(QFile::encodeName(path).toStdString());
    // A non-empty kind text names what the path is, so a FIFO or device is refused by name before
    // any error is looked at.
    if (*file.Kind) {
        Tell(parent, QObject::tr("%1 is %2; only regular files can be opened.").arg(shown, QString::fromLatin1(file.Kind)));
        return false;
    }
    if (file.Error) {
        Tell(parent, QObject::tr("Cannot read file %1:\n%2.").arg(shown, ErrorText(std::error_code(file.Error, std::generic_category()))));
        return false;
    }
    DescriptorCloser closer(file.Fd);
    // Clamped so an unsigned size above INT64_MAX cannot turn negative as a qint64.
    const qint64 size = static_cast<qint64>(std::min<uint64_t>(file.Size, INT64_MAX));
    if (askIfLarge && size > largeBytes) {
        const QString question =
            QObject::tr("%1 is %2 MB. Showing a file this large takes a long time and much memory.\n"
                        "Open it anyway?")
                .arg(shown)
                .arg(size / (1024 * 1024));
        QMessageBox box(QMessageBox::Question, QStringLiteral("Quillory"), question,
                        QMessageBox::Yes | QMessageBox::No, parent);
        // The theme's pictures or none, never the style's coloured balls.
        box.button(QMessageBox::Yes)->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
        box.button(QMessageBox::No)->setIcon(QIcon::fromTheme(QStringLiteral("dialog-cancel")));
        if (box.exec() != QMessageBox::Yes) return false;
    }
    std::error_code error;
    try {
        // The limit is the larger of size and largeBytes: a pseudo file reporting size 0 may still
        // give up to largeBytes, and a large file the user agreed to is read whole.
        error = ReadUpTo(file.Fd, size, std::max(size, largeBytes), bytes);
        if (!error) bytes.squeeze();
    } catch (const std::bad_alloc&) {
        // The open reports stay: only this file is not shown.
        bytes = QByteArray();
        error = std::make_error_code(std::errc::not_enough_memory);
    }
    if (error) {
        Tell(parent, QObject::tr("Cannot read file %1:\n%2.").arg(shown, ErrorText(error)));
        return false;
    }
    return true;
}

}  // namespace quillory::ui
