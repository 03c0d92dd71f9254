#include "ui/shell/report_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSaveFile>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

#include "core/globals.h"
#include "core/report_formats.h"

namespace quillory::ui {

namespace {

constexpr int kTwipsPerInch = 1440;

// The document's text with its blocks joined by "\n". toPlainText() would also turn
// no-break spaces into plain ones, which would change names in a saved report.
QString DocumentText(const QTextDocument& document) {
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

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
    // A new report is written in the format its options hold now.
    if (untitledNumber > 0) format_ = FormatRow(Options().Common(kind).ReportFormat).Format;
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
    const ReportFormatRow& format = FormatRow(format_);
    const QString extension = QString::fromUtf8(format.Extension);
    const QString proposed = IsUntitled() ? Title() + QLatin1Char('.') + extension : filePath_;
    const QString filter =
        format.ForPeople ? tr("Text Documents (*.txt);;All Files (*)")
                         : QStringLiteral("%1 (*.%2);;").arg(QString::fromUtf8(format.Name), extension) + tr("All Files (*)");
    QFileDialog dialog(this, tr("Save As"), proposed, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(extension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    return SaveFile(dialog.selectedFiles().constFirst());
}

QByteArray CQuilloryView::BytesToSave() const {
    const QString text = DocumentText(*document());
    if (FormatRow(format_).ForPeople) return ReportBytesFromText(text);
    QByteArray bytes = text.toUtf8();
    bytes.replace("\r\n", "\n");
    return bytes;
}

bool CQuilloryView::SaveFile(const QString& path) {
    QSaveFile file(path);
    bool saved = file.open(QIODevice::WriteOnly);
    if (saved) {
        const QByteArray bytes = BytesToSave();
        saved = file.write(bytes) == bytes.size();
        saved = file.commit() && saved;
    }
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

bool CQuilloryView::FindText(const QString& text, QTextDocument::FindFlags flags) {
    if (text.isEmpty()) return false;
    if (find(text, flags)) {
        // In the middle of the view, where the eye finds it, not cut off at an edge.
        centerCursor();
        return true;
    }
    OnTextNotFound(text);
    return false;
}

void CQuilloryView::OnTextNotFound(const QString&) {
    QApplication::beep();
    QMessageBox::information(this, QStringLiteral("Quillory"),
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
    const auto answer = QMessageBox::warning(this, QStringLiteral("Quillory"),
                                             tr("Save changes to %1?").arg(Title()),
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) return Save();
    return answer == QMessageBox::No;
}

void CQuilloryView::closeEvent(QCloseEvent* event) {
    if (MaybeSave()) {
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
