// Print Preview of a report window: the pages a print job would make, laid out a
// slice at a time between the window's events and drawn only when shown, so that a
// report of hundreds of thousands of lines opens at once and stays responsive.
#pragma once

#include <QDialog>
#include <QPageLayout>
#include <QTimer>

#include "ui/shell/report_printer.h"

class QAction;
class QLabel;
class QPrinter;
class QProgressBar;
class QScrollArea;
class QSpinBox;

namespace quillory::ui {

class CQuilloryView;

class ReportPreview : public QDialog {
    Q_OBJECT

public:
    // The result of exec() when the user chose Print.
    static constexpr int kPrintRequested = 2;

    ReportPreview(const CQuilloryView& view, QPrinter& printer, QWidget* parent = nullptr);

    // Pages laid out so far; all of them once LayingOut() is false.
    int PageCount() const { return job_.Values().PageCount; }
    bool LayingOut() const { return slices_.isActive(); }
    // The layout was stopped with Esc before it reached the end.
    bool Stopped() const { return stopped_; }
    int CurrentPage() const { return page_; }
    void ShowPage(int page);
    // Turns the paper (the application's printer keeps it) and lays the pages out again.
    void SetOrientation(QPageLayout::Orientation orientation);

signals:
    void LayoutFinished();

protected:
    // Esc first stops a layout under way; once none runs it closes the preview.
    void reject() override;
    // The close box closes, layout or not.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Zoom { FitWidth, WholePage, Custom };
    void StartLayout();
    void LayOutSlice();
    void UpdateControls();
    void ApplyZoom();
    double Scale() const;
    void PaintPage(QPainter& painter) const;

    const CQuilloryView& view_;
    QPrinter& printer_;
    ReportPrinter job_;
    QTimer slices_;
    int page_ = 1;
    bool stopped_ = false;
    Zoom zoom_ = Zoom::FitWidth;
    double customScale_ = 1.0;

    QScrollArea* scroll_ = nullptr;
    QWidget* paper_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageCountLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QAction* portraitAct_ = nullptr;
    QAction* landscapeAct_ = nullptr;
    QAction* previousAct_ = nullptr;
    QAction* nextAct_ = nullptr;
};

}  // namespace quillory::ui
