// A report window's text: a plain-text editor in the fixed-pitch report font that
// also plays the document (kind, scanner, file), as in Qt's MDI example.
#pragma once

#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTextDocument>
#include <memory>

#include "core/report_options.h"
#include "scan/scan_base.h"

namespace quillory::ui {

// Points of the fixed-pitch report font for the FontSize option: FontSize points,
// except that 11 gives 11.3.
double ReportFontPointSize(int fontSize);

// The text of a report work file or a saved report: UTF-8 with invalid bytes shown as
// replacement characters; CR LF (and a lone LF) end lines.
QString ReportTextFromBytes(const QByteArray& bytes);
// The other way, for saving: UTF-8, lines ending in CR LF.
QByteArray ReportBytesFromText(const QString& text);

class CQuilloryView : public QPlainTextEdit {
    Q_OBJECT

public:
    // A new report window, untitled ("Report1", "Report2"...).
    CQuilloryView(ReportKind kind, int untitledNumber, QWidget* parent = nullptr);
    ~CQuilloryView() override;

    ReportKind Kind() const { return kind_; }
    bool LoadedFromFile() const { return loadedFromFile_; }
    bool IsUntitled() const { return filePath_.isEmpty(); }
    const QString& FilePath() const { return filePath_; }
    // "Report1" for a new report, the file's name for one opened or saved.
    QString Title() const;

    // The scanner of a report the writer did not finish (declined), kept until the
    // window closes.
    void KeepScanner(std::unique_ptr<ScanBase> scanner) { scanner_ = std::move(scanner); }
    bool HoldsScanner() const { return scanner_ != nullptr; }

    // The document's open operation: replaces the text with the file's, as plain text.
    // Only a regular file is read, a large one when the user agrees (ReadDocumentFile);
    // a failure is told with a message box. Returns whether it was read. A large text
    // goes into the window in slices between the window's events (the window stays
    // read-only meanwhile); LoadFinished tells the end.
    bool OpenDocument(const QString& path);
    // A finished report, the work file's bytes: loaded (in slices when large), and
    // modified so that closing asks whether to save it. The window keeps its "ReportN"
    // title.
    void LoadReportText(QByteArray bytes);
    bool IsLoading() const { return loading_ != nullptr; }
    // A declined report: only the cancellation line, not modified.
    void ShowCancellation(const QString& line);

    // The window now stands for path (opened or saved): titled by its name.
    void SetFilePath(const QString& path);

    bool Save();
    bool SaveAs();
    bool SaveFile(const QString& path);

    // Searches from the cursor in the direction of flags, with wrap from the other
    // end too. Without a match tells the user, in a message over messageParent (none:
    // this window): OnTextNotFound when the search reached the end after earlier
    // matches, "not found" when the text is nowhere. Returns whether it found one.
    bool FindText(const QString& text, QTextDocument::FindFlags flags, bool wrap = false,
                  QWidget* messageParent = nullptr);
    void OnTextNotFound(const QString& text, QWidget* messageParent = nullptr);

    // Asks whether to save a modified report; false when the user cancelled.
    bool MaybeSave();
    // The question was already answered for a close of every window: closing does
    // not ask again.
    void SetCloseAnswered(bool answered) { closeAnswered_ = answered; }

    // The width in pixels the text wraps at: the paper width less the left and
    // right margins (at least an inch). Printing wraps at the same width.
    int PaperWrapWidth() const;
    // Wide enough to show the whole wrap width with the frame and a scroll bar.
    QSize sizeHint() const override;
    // Wraps the text at PaperWrapWidth() again (after the paper or margins changed).
    void ApplyPaperWrap();

signals:
    void FileSaved(const QString& path);
    // The text of OpenDocument or LoadReportText is loaded so far (0 to 100).
    void LoadProgress(int percent);
    // The whole text is in the window.
    void LoadFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A text on its way into the window.
    struct Loading {
        QByteArray bytes;
        qsizetype next = 0;
        // As ReportTextFromBytes: UTF-8, invalid bytes replaced, a byte-order mark kept.
        QStringDecoder decoder{QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom};
        bool markModified = false;
        bool wasReadOnly = false;
    };
    bool WriteDocument(QIODevice& out, bool& stopped);
    void StartLoading(QByteArray bytes, bool markModified);
    void LoadSlice();
    void EndLoading();

    ReportKind kind_;
    int untitledNumber_;
    std::unique_ptr<ScanBase> scanner_;
    bool loadedFromFile_ = false;
    QString filePath_;
    std::unique_ptr<Loading> loading_;
    int appliedWrapWidth_ = -1;
    bool closeAnswered_ = false;
};

}  // namespace quillory::ui
