// The three dialogs of the Options menu. Each shows the GeneralOptions of the record
// it is given, and on OK stores the new values there and writes them to the
// profile; Cancel changes nothing. F1 opens the dialog's help page.
#pragma once

#include <QDialog>
#include <QSettings>

#include "core/report_options.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace quillory::ui {

class CFontSizeDlg : public QDialog {
    Q_OBJECT

public:
    CFontSizeDlg(ReportOptions& options, QSettings& profile, QWidget* parent = nullptr);
    // Index of the checked radio button: the font size minus 8.
    int Index() const;
    void SetIndex(int index);
    void accept() override;

private:
    ReportOptions& options_;
    QSettings& profile_;
    QButtonGroup* sizes_;
};

class CDateFormatDlg : public QDialog {
    Q_OBJECT

public:
    CDateFormatDlg(ReportOptions& options, QSettings& profile, QWidget* parent = nullptr);
    // Index of the checked radio button: 0 MM/DD/YYYY, 1 DD/MM/YYYY, 2 YYYY/MM/DD.
    int Index() const;
    void SetIndex(int index);
    void accept() override;

private:
    ReportOptions& options_;
    QSettings& profile_;
    QButtonGroup* formats_;
};

class CAdvancedOptionsDlg : public QDialog {
    Q_OBJECT

public:
    CAdvancedOptionsDlg(ReportOptions& options, QSettings& profile, QWidget* parent = nullptr);
    QCheckBox* ExtendedOwnerBox() const { return extendedOwner_; }
    QCheckBox* RunningTimesBox() const { return runningTimes_; }
    QCheckBox* NoGroupingBox() const { return noGrouping_; }
    QLineEdit* HistoryDatabaseField() const { return historyDatabase_; }
    // Why OK was refused ("" while it was not); shown below the field.
    QString Problem() const;
    void accept() override;

private:
    ReportOptions& options_;
    QSettings& profile_;
    QCheckBox* extendedOwner_;
    QCheckBox* runningTimes_;
    QCheckBox* noGrouping_;
    QLineEdit* historyDatabase_;
    QLabel* problem_;
};

}  // namespace quillory::ui
