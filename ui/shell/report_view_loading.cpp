// Loading a file into a report window without holding up the window: the text goes
// in by slices of a few milliseconds each, and the window's events run between them,
// so that a report of a million lines leaves the menus, Esc and painting alive.
#include <malloc.h>

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTimer>

#include "ui/shell/document_file.h"
#include "ui/shell/report_view.h"

namespace quillory::ui {

namespace {

constexpr qsizetype kSliceBytes = 16 * 1024;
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

bool CQuilloryView::OpenDocument(const QString& path) {
    QByteArray bytes;
    if (!ReadDocumentFile(this, path, true, bytes)) return false;
    StartLoading(std::move(bytes), false);
    return true;
}

void CQuilloryView::LoadReportText(QByteArray bytes) {
    // The finished report lives only in this window now: closing it asks to save.
    StartLoading(std::move(bytes), true);
}

void CQuilloryView::StartLoading(QByteArray bytes, bool markModified) {
    auto loading = std::make_unique<Loading>();
    loading->bytes = std::move(bytes);
    loading->markModified = markModified;
    loading->wasReadOnly = loading_ ? loading_->wasReadOnly : isReadOnly();
    loading_ = std::move(loading);
    MapLargeBuffersApart();
    // The text read in is no edit of the user's: nothing to undo.
    document()->setUndoRedoEnabled(false);
    setPlainText(QString());
    setReadOnly(true);
    loadedFromFile_ = true;
    // A small file is in the window when this returns; a large one starts with the
    // next turn of the event loop, which reading it has already kept waiting.
    if (loading_->bytes.size() <= kSliceBytes) {
        LoadSlice();
    } else {
        QTimer::singleShot(0, this, &CQuilloryView::LoadSlice);
    }
}

void CQuilloryView::LoadSlice() {
    if (!loading_) return;
    QElapsedTimer elapsed;
    elapsed.start();
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    const QByteArray& bytes = loading_->bytes;
    do {
        qsizetype stop = std::min(bytes.size(), loading_->next + kSliceBytes);
        // A CR LF stays together, so that the line end is seen whole.
        if (stop < bytes.size() && bytes[stop - 1] == '\r') ++stop;
        QString text = loading_->decoder.decode(QByteArrayView(bytes).sliced(loading_->next, stop - loading_->next));
        loading_->next = stop;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // One edit block: the layout and the scroll bars hear of the slice once.
        end.beginEditBlock();
        end.insertText(text);
        end.endEditBlock();
        if (loading_->next >= bytes.size()) {
            EndLoading();
            return;
        }
    } while (elapsed.elapsed() < kSliceBudgetMs);
    emit LoadProgress(static_cast<int>(loading_->next * 100 / bytes.size()));
    QTimer::singleShot(0, this, &CQuilloryView::LoadSlice);
}

void CQuilloryView::EndLoading() {
    const std::unique_ptr<Loading> loading = std::move(loading_);
    setReadOnly(loading->wasReadOnly);
    document()->setUndoRedoEnabled(true);
    moveCursor(QTextCursor::Start);
    document()->setModified(loading->markModified);
    emit LoadProgress(100);
    emit LoadFinished();
}

}  // namespace quillory::ui
