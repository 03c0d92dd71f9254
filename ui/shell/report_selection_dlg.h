// The first choice of a new report: picture buttons, one per report kind.
#pragma once

#include <QDialog>

#include "core/report_kinds.h"
#include "core/report_options.h"

class QPushButton;

namespace quillory::ui {

// Moves a dialog into the middle of the on-screen part of its parent window.
void CentreOnVisibleParent(QWidget* dialog);

class CReportSelectionDlg : public QDialog {
    Q_OBJECT

public:
    explicit CReportSelectionDlg(QWidget* parent = nullptr);

    // The kind of the button that closed the dialog with OK (also in RunState).
    ReportKind ChosenKind() const { return chosen_; }
    QPushButton* Button(ReportKind kind) const { return buttons_[static_cast<int>(kind)]; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    ReportKind chosen_ = ReportKind::FileListing;
    QPushButton* buttons_[kReportKinds.size()] = {};
};

}  // namespace quillory::ui
