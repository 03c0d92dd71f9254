#include "ui/shell/report_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>

#include "core/globals.h"

namespace quillory::ui {

namespace {

constexpr int kTwipsPerInch = 1440;

}  // namespace

double ReportFontPointSize(int fontSize) {
    // In tenths of a point; size 11 gives 11.3 points.
    const int tenths = fontSize == 11 ? 113 : fontSize * 10;
    return tenths / 10.0;
}

QString ReportTextFromBytes(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QByteArray ReportBytesFromText(const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    return bytes;
}

CQuilloryView::CQuilloryView(ReportKind kind, int untitledNumber, QWidget* parent)
    : QPlainTextEdit(parent), kind_(kind), untitledNumber_(untitledNumber) {
    setAttribute(Qt::WA_DeleteOnClose);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    const int size = Options().General.FontSize;
    // A size that cannot be shown keeps the system's fixed font size.
    if (size > 0) font.setPointSizeF(ReportFontPointSize(size));
    setFont(font);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    ApplyPaperWrap();
    setWhatsThis(tr("The report as plain text, laid out for the printed page. You can search it (Find, F3), "
                    "edit it, save it as a text file and print it."));
    setWindowTitle(Title() + QStringLiteral("[*]"));
    connect(document(), &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);
}

QString CQuilloryView::Title() const {
    if (filePath_.isEmpty()) return QStringLiteral("Report%1").arg(untitledNumber_);
    return QFileInfo(filePath_).fileName();
}

void CQuilloryView::SetFilePath(const QString& path) {
    filePath_ = QFileInfo(path).absoluteFilePath();
    setWindowTitle(Title() + QStringLiteral("[*]"));
}

void CQuilloryView::ShowCancellation(const QString& line) {
    setPlainText(line);
    document()->setModified(false);
}

bool CQuilloryView::Save() {
    // Half a file must not be written over the whole one.
    if (IsLoading()) return false;
    if (IsUntitled()) return SaveAs();
    return SaveFile(filePath_);
}

bool CQuilloryView::SaveAs() {
    if (IsLoading()) return false;
    const QString proposed = IsUntitled() ? Title() + QStringLiteral(".txt") : filePath_;
    QFileDialog dialog(this, tr("Save As"), proposed, tr("Text Documents (*.txt);;All Files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    return SaveFile(dialog.selectedFiles().constFirst());
}

bool CQuilloryView::SaveFile(const QString& path) {
    QSaveFile file(path);
    bool stopped = false;
    bool saved = file.open(QIODevice::WriteOnly);
    if (saved) saved = WriteDocument(file, stopped);
    if (saved) {
        saved = file.commit();
    } else {
        file.cancelWriting();
    }
    // Stopped by the user: the file on disk is as it was, and nothing failed.
    if (stopped) return false;
    if (!saved) {
        QMessageBox::warning(this, QStringLiteral("Quillory"),
                             tr("Cannot write file %1:\n%2.").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    SetFilePath(path);
    document()->setModified(false);
    emit FileSaved(filePath_);
    return true;
}

// The bytes of ReportBytesFromText of the text, a paragraph at a time, so that a
// report of millions of lines does not hold the window: the event loop runs every
// slice (taking no keys or clicks, so the text cannot change under the save), and a
// save that lasts shows its progress, whose Cancel (Esc) stops it.
bool CQuilloryView::WriteDocument(QIODevice& out, bool& stopped) {
    constexpr int kSliceMs = 10;
    constexpr int kProgressAfterMs = 500;
    constexpr qsizetype kChunkBytes = qsizetype{1} << 20;
    QElapsedTimer slice;
    slice.start();
    QElapsedTimer total;
    total.start();
    std::unique_ptr<QProgressDialog> progress;
    const int paragraphs = document()->blockCount();
    int done = 0;
    QByteArray chunk;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // The raw text: toPlainText() would turn no-break spaces into plain ones and
        // change names in a saved report.
        QString text = block.text();
        const bool last = !block.next().isValid();
        // A carriage return before the line's end is part of the CR LF written.
        if (!last && text.endsWith(QLatin1Char('\r'))) text.chop(1);
        chunk += text.toUtf8();
        if (!last) chunk += "\r\n";
        ++done;
        if (chunk.size() >= kChunkBytes || last) {
            if (out.write(chunk) != chunk.size()) return false;
            chunk.clear();
        }
        if (last || slice.elapsed() < kSliceMs) continue;
        if (!progress && total.elapsed() >= kProgressAfterMs) {
            progress = std::make_unique<QProgressDialog>(tr("Saving %1...").arg(Title()), tr("Cancel"), 0, paragraphs,
                                                         this);
            progress->setWindowTitle(QStringLiteral("Quillory"));
            progress->setWindowModality(Qt::ApplicationModal);
            progress->setMinimumDuration(0);
        }
        if (progress) {
            progress->setValue(done);
            if (progress->wasCanceled()) {
                stopped = true;
                return false;
            }
        }
        QCoreApplication::processEvents(progress ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        slice.restart();
    }
    return true;
}

bool CQuilloryView::FindText(const QString& text, QTextDocument::FindFlags flags, bool wrap,
                             QWidget* messageParent) {
    if (text.isEmpty()) return false;
    bool found = find(text, flags);
    if (!found && wrap) {
        const QTextCursor kept = textCursor();
        QTextCursor from(document());
        if (flags & QTextDocument::FindBackward) from.movePosition(QTextCursor::End);
        setTextCursor(from);
        found = find(text, flags);
        if (!found) setTextCursor(kept);
    }
    if (found) {
        // In the middle of the view, where the eye finds it, not cut off at an edge.
        centerCursor();
        return true;
    }
    QWidget* parent = messageParent ? messageParent : this;
    // A search that wrapped went through the whole report already.
    if (wrap || document()->find(text, 0, flags & ~QTextDocument::FindBackward).isNull()) {
        QApplication::beep();
        QMessageBox::information(parent, QStringLiteral("Quillory"),
                                 tr("\"%1\" was not found in the report.").arg(text));
    } else {
        OnTextNotFound(text, parent);
    }
    return false;
}

void CQuilloryView::OnTextNotFound(const QString&, QWidget* messageParent) {
    QApplication::beep();
    QMessageBox::information(messageParent ? messageParent : this, QStringLiteral("Quillory"),
                             QStringLiteral("Quillory has finished searching the report."));
}

bool CQuilloryView::MaybeSave() {
    if (!document()->isModified()) return true;
    // Closing several windows at once (Exit): the user sees which report is meant.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (sub->isMinimized()) sub->showNormal();
        if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
        sub->raise();
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillory"), tr("Save changes to %1?").arg(Title()),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    // The theme's pictures for saving and throwing away, or none: the style's own
    // stand-ins are coloured balls that say nothing.
    box.button(QMessageBox::Yes)->setIcon(QIcon::fromTheme(QStringLiteral("document-save")));
    box.button(QMessageBox::No)->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete")));
    const auto answer = box.exec();
    if (answer == QMessageBox::Yes) return Save();
    return answer == QMessageBox::No;
}

void CQuilloryView::closeEvent(QCloseEvent* event) {
    if (closeAnswered_ || MaybeSave()) {
        event->accept();
    } else {
        event->ignore();
    }
}

int CQuilloryView::PaperWrapWidth() const {
    const RunState& run = Run();
    const MarginRect margins = Options().General.Margins();
    const int64_t twips = int64_t{run.PaperWidth} - margins.Left - margins.Right;
    return static_cast<int>(std::max<int64_t>(twips, kTwipsPerInch) * logicalDpiX() / kTwipsPerInch);
}

// Lines wrap where the printed page wraps them: at the paper width less the left
// and right margins, whatever the window's width. A wider window keeps the rest of
// its width empty; a narrower one scrolls sideways. The editor lays its text out at
// its viewport's width when it sees that width change, so it is shown the paper
// width once, and later resizes are passed on as if the width had stayed.
void CQuilloryView::ApplyPaperWrap() {
    const int wrapPixels = PaperWrapWidth();
    if (lineWrapMode() == QPlainTextEdit::NoWrap || wrapPixels == appliedWrapWidth_) return;
    appliedWrapWidth_ = wrapPixels;
    QWidget* port = viewport();
    const QRect place = port->geometry();
    port->resize(wrapPixels, place.height());
    QResizeEvent atPaperWidth(port->size(), QSize());
    QPlainTextEdit::resizeEvent(&atPaperWidth);
    port->setGeometry(place);
    QResizeEvent fitScrollBars(place.size(), place.size());
    QPlainTextEdit::resizeEvent(&fitScrollBars);
}

void CQuilloryView::resizeEvent(QResizeEvent* event) {
    const QSize sameWidth(event->size().width(), event->oldSize().height());
    QResizeEvent scrollBarsOnly(event->size(), sameWidth);
    QPlainTextEdit::resizeEvent(&scrollBarsOnly);
    ApplyPaperWrap();
}

QSize CQuilloryView::sizeHint() const {
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return {PaperWrapWidth() + 2 * frameWidth() + scrollBar, QPlainTextEdit::sizeHint().height()};
}

}  // namespace quillory::ui
