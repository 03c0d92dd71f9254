/*
 * Builds the Deletion Candidates options dialog: the common file report groups plus a "Search For"
 * group of six check boxes. kSearchTexts, SearchFlag's array and search_ share one index order, so
 * box i shows text i and reads and writes flag i. The boxes start from the edited options.
 * CheckFurther refuses OK while none is checked, and StoreOptions copies the common options and
 * then each box's state into its flag.
 */
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>

#include "ui/dialogs/report_options_dlgs.h"

namespace quillory::ui {

namespace {

struct SearchText {
    const char* Text;
    const char* WhatsThis;
};

// Keep this order the same as SearchFlag's array; if one is reordered alone, a box shows one file
// type but sets another's flag.
constexpr SearchText kSearchTexts[] = {
    {"*.TMP files", "Temporary files (.tmp) not written today."},
    {"~*.* files", "Files whose name begins with a tilde (~), left behind by editors; only those not written today."},
    {"*.GID files", "Help index files (.gid), rebuilt when needed."},
    {"*.FTS files", "Full-text search index files (.fts), rebuilt when needed."},
    {"*.BAK files", "Backup copies (.bak)."},
    {"*.ZIP files", "Zip archives (.zip), often kept after their contents were unpacked."},
};

// which is not range-checked; callers pass 0 to 5 only.
bool* SearchFlag(DeletionCandidatesOptions& o, int which) {
    bool* flags[] = {&o.Tmp, &o.Tilde, &o.Gid, &o.Fts, &o.Bak, &o.Zip};
    return flags[which];
}

}  // namespace

CDeletionCandidatesDlg::CDeletionCandidatesDlg(ReportOptions& edited, QSettings& profile, QWidget* parent)
    : COptionsDlgBase(ReportKind::DeletionCandidates, edited, profile, parent,
                      QStringLiteral("Deletion Candidates Report Options"),
                      QStringLiteral("Select a directory and other options for your report...")) {
    setObjectName(QStringLiteral("DeletionCandidatesDlg"));
    QGridLayout* options = MakeFileReportGroups(ShowBoxes::None);

    auto* searchBox = new QGroupBox(QStringLiteral("Search For"));
    auto* grid = new QGridLayout(searchBox);
    DeletionCandidatesOptions& o = Edited().DeletionCandidates;
    for (int i = 0; i < SearchForCount; ++i) {
        search_[i] = AddCheck(QString::fromLatin1(kSearchTexts[i].Text), tr(kSearchTexts[i].WhatsThis));
        search_[i]->setChecked(*SearchFlag(o, i));
        // Row i % 3 and column i / 3 put the boxes in two columns of three: i = 4 (BAK) lands in
        // row 1, column 1.
        grid->addWidget(search_[i], i % 3, i / 3);
    }
    SetOptionsLayout(options, searchBox);
    Initialise();
}

// At least one file type must be chosen; otherwise Refuse gives the reason and OK is refused.
bool CDeletionCandidatesDlg::CheckFurther() {
    for (QCheckBox* box : search_) {
        if (box->isChecked()) return true;
    }
    Refuse(QStringLiteral("You must select at least one file type to search for."));
    return false;
}

void CDeletionCandidatesDlg::StoreOptions(ReportOptions& into) {
    DeletionCandidatesOptions& o = into.DeletionCandidates;
    StoreCommonOptions(o);
    for (int i = 0; i < SearchForCount; ++i) *SearchFlag(o, i) = search_[i]->isChecked();
}

}  // namespace quillory::ui
