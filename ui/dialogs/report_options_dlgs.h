// The options dialogs of the six report kinds. Each opens with the kind's current
// options, changes BaseDirectory (and the File Listing's FileType) at once, and on
// OK stores everything in the record it was given and writes the kind's profile keys.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "ui/common/file_size_field.h"
#include "ui/dialogs/options_dlg_base.h"

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QSpinBox;

namespace quillory::ui {

class CFileListingDlg : public COptionsDlgBase {
    Q_OBJECT

public:
    CFileListingDlg(ReportOptions& options, QSettings& profile, QWidget* parent = nullptr);
    QComboBox* FileTypeCombo() const { return fileTypes_; }
    QPushButton* CustomizeButton() const { return customize_; }

protected:
    void StoreOptions(ReportOptions& into) override;

private:
    // Fills the combo box from FileTypes() and selects the first entry that
    // begins with FileType (without regard to case); none when nothing does.
    void FillFileTypes();
    void OnCustomize();

    QComboBox* fileTypes_;
    QPushButton* customize_;
};

class CDirectorySizeDlg : public COptionsDlgBase {
    Q_OBJECT

public:
    CDirectorySizeDlg(ReportOptions& options, QSettings& profile, QWidget* parent = nullptr);
    QButtonGroup* ReportTypeGroup() const { return reportType_; }  // ids: DirectoryReportType
    QCheckBox* OwnerTotalsBox() const { return ownerTotals_; }

protected:
    void StoreOptions(ReportOptions& into) override;

private:
    // Percentages only while File Count or Total Size is checked.
    void ApplyPercentagesRule();

    QButtonGroup* reportType_;
    QCheckBox* ownerTotals_;
};

class CLargeFilesDlg : public COptionsDlgBase {
    Q_OBJECT

public:
    CLargeFilesDlg(ReportOptions& options, QSettings& profile, QWidget* parent = nullptr);
    QComboBox* FileSizeCombo() const { return fileSize_; }

protected:
    bool CheckFurther() override;
    void StoreOptions(ReportOptions& into) override;

private:
    QComboBox* fileSize_;
    FileSizeCheck checked_;
};

class CDeletionCandidatesDlg : public COptionsDlgBase {
    Q_OBJECT

public:
    enum SearchFor { Tmp, Tilde, Gid, Fts, Bak, Zip, SearchForCount };
    CDeletionCandidatesDlg(ReportOptions& options, QSettings& profile, QWidget* parent = nullptr);
    QCheckBox* SearchBox(SearchFor which) const { return search_[which]; }

protected:
    bool CheckFurther() override;
    void StoreOptions(ReportOptions& into) override;

private:
    QCheckBox* search_[SearchForCount] = {};
};

// The pickers' display format for GeneralOptions.DateFormat.
QString TimeRangePickerFormat(DateFormat format);

class CTimeRangeDlg : public COptionsDlgBase {
    Q_OBJECT

public:
    CTimeRangeDlg(ReportOptions& options, QSettings& profile, QWidget* parent = nullptr);
    QButtonGroup* DateTypeGroup() const { return dateType_; }  // ids: DateType
    QDateTimeEdit* FromEdit() const { return from_; }
    QDateTimeEdit* ToEdit() const { return to_; }
    QPushButton* NowButton() const { return now_; }
    // The range as it stands: the pickers' minutes with the seconds kept.
    int64_t DateFrom();
    int64_t DateTo();

protected:
    bool CheckFurther() override;
    void StoreOptions(ReportOptions& into) override;

private:
    void TransferFromPickers();
    void TransferToPickers();
    void OnNow();

    QButtonGroup* dateType_;
    QDateTimeEdit* from_;
    QDateTimeEdit* to_;
    QPushButton* now_;
    int64_t dateFrom_;
    int64_t dateTo_;
};

class CGrowthDlg : public COptionsDlgBase {
    Q_OBJECT

public:
    CGrowthDlg(ReportOptions& options, QSettings& profile, QWidget* parent = nullptr);
    QButtonGroup* CompareWithGroup() const { return compareWith_; }  // ids: GrowthCompare
    QDateTimeEdit* BeforeEdit() const { return before_; }
    QComboBox* MinChangeCombo() const { return minChange_; }
    QLineEdit* MinPercentEdit() const { return minPercent_; }
    QCheckBox* DirectOnlyBox() const { return directOnly_; }
    QCheckBox* LargeFilesBox() const { return largeFiles_; }
    QCheckBox* OwnerTotalsBox() const { return ownerTotals_; }

protected:
    bool NeedsOutputField() const override { return false; }
    bool CheckFurther() override;
    void StoreOptions(ReportOptions& into) override;

private:
    QGroupBox* MakeCompareGroup();
    QGroupBox* MakeChangeGroup();
    QGroupBox* MakeGrowthSortGroup();

    QButtonGroup* compareWith_;
    QDateTimeEdit* before_;
    QComboBox* minChange_;
    QLineEdit* minPercent_;
    QCheckBox* directOnly_;
    int64_t percentHundredths_ = 0;
    QCheckBox* largeFiles_;
    QCheckBox* ownerTotals_;
    FileSizeCheck checked_;
};

// The options dialog of kind over options (one row per kind); null for a kind without one.
std::unique_ptr<COptionsDlgBase> MakeOptionsDialog(ReportKind kind, ReportOptions& options, QSettings& profile,
                                                   QWidget* parent = nullptr);
// Runs the options dialog of kind modally; true when it ended with OK.
bool RunOptionsDialog(ReportKind kind, ReportOptions& options, QSettings& profile, QWidget* parent);

}  // namespace quillory::ui
