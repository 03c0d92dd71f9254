// Loading a file into a report window without holding up the window: the text goes
// in by slices of a few milliseconds each, and the window's events run between them,
// so that a report of a million lines leaves the menus, Esc and painting alive.
#include <malloc.h>

#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTextCursor>
#include <QTimer>

#include "ui/shell/report_view.h"

namespace quillory::ui {

namespace {
constexpr qint64 kSliceBytes = 16 * 1024;
// Well under the 100 ms a user notices, with room for a slow machine.
constexpr qint64 kSliceBudgetMs = 20;
// A large report grows the document's text and block tables, buffers of tens of
// megabytes, by doubling. On the heap each doubling copies the buffer while the
// window waits (up to 150 ms at half a million lines); mapped apart from the heap
// a buffer grows in place. glibc would map only buffers above 32 MB once it has
// raised its threshold; a fixed threshold of 1 MB keeps every large one mapped.
void MapLargeBuffersApart() {
    static const bool done = mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1;
    (void)done;
}

}  // namespace

CQuilloryView::~CQuilloryView() = default;

bool CQuilloryView::OpenDocument(const QString& path, bool quiet) {
    auto loading = std::make_unique<Loading>();
    loading->file.setFileName(path);
    if (!loading->file.open(QIODevice::ReadOnly)) {
        if (!quiet) {
            QMessageBox::warning(this, QStringLiteral("Quillory"),
                                 tr("Cannot read file %1:\n%2.")
                                     .arg(QDir::toNativeSeparators(path), loading->file.errorString()));
        }
        return false;
    }
    loading->wasReadOnly = loading_ ? loading_->wasReadOnly : isReadOnly();
    loading_ = std::move(loading);
    MapLargeBuffersApart();
    // The text read in is no edit of the user's: nothing to undo.
    document()->setUndoRedoEnabled(false);
    setPlainText(QString());
    setReadOnly(true);
    loadedFromFile_ = true;
    // A small file is in the window when this returns.
    LoadSlice();
    return true;
}

bool CQuilloryView::LoadReport(const QString& workFile) {
    if (!OpenDocument(workFile)) return false;
    // The finished report lives only in this window now: closing it asks to save.
    if (loading_) {
        loading_->markModified = true;
    } else {
        document()->setModified(true);
    }
    return true;
}

void CQuilloryView::LoadSlice() {
    if (!loading_) return;
    QElapsedTimer elapsed;
    elapsed.start();
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    do {
        QByteArray bytes = loading_->carried + loading_->file.read(kSliceBytes);
        loading_->carried.clear();
        const bool atEnd = loading_->file.atEnd();
        if (bytes.isEmpty()) {
            EndLoading(loading_->file.error() == QFileDevice::NoError);
            return;
        }
        if (!atEnd && bytes.endsWith('\r')) {
            loading_->carried = bytes.right(1);
            bytes.chop(1);
        }
        QString text = loading_->decoder.decode(bytes);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // One edit block: the layout and the scroll bars hear of the slice once.
        end.beginEditBlock();
        end.insertText(text);
        end.endEditBlock();
        if (atEnd) {
            EndLoading(true);
            return;
        }
    } while (elapsed.elapsed() < kSliceBudgetMs);
    const qint64 size = loading_->file.size();
    if (size > 0) emit LoadProgress(static_cast<int>(loading_->file.pos() * 100 / size));
    QTimer::singleShot(0, this, &CQuilloryView::LoadSlice);
}

void CQuilloryView::EndLoading(bool ok) {
    const std::unique_ptr<Loading> loading = std::move(loading_);
    setReadOnly(loading->wasReadOnly);
    document()->setUndoRedoEnabled(true);
    moveCursor(QTextCursor::Start);
    document()->setModified(ok && loading->markModified);
    if (!ok) {
        QMessageBox::warning(this, QStringLiteral("Quillory"),
                             tr("Cannot read file %1:\n%2.")
                                 .arg(QDir::toNativeSeparators(loading->file.fileName()), loading->file.errorString()));
    }
    emit LoadProgress(100);
    emit LoadFinished(ok);
}

}  // namespace quillory::ui
