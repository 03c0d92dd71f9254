// Every palette: under a dark one the dialogs' texts, the Report Selection pictures,
// the toolbar pictures and the help pages stand out from what they are drawn on.
// Contrast is measured as the web's accessibility guidelines define it.
#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QDirIterator>
#include <QLabel>
#include <QStyleFactory>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolBar>
#include <QtTest>
#include <cmath>

#include "core/globals.h"
#include "support/gui_support.h"
#include "ui/dialogs/directory_tree_ctrl.h"
#include "ui/dialogs/file_types.h"
#include "ui/dialogs/report_options_dlgs.h"
#include "ui/dialogs/small_option_dialogs.h"
#include "ui/shell/about_dlg.h"
#include "ui/shell/dark_palette.h"
#include "ui/common/help_window.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/report_selection_dlg.h"

using namespace quillory;
using namespace quillory::ui;

namespace {

// Turns one colour channel (0 to 1) into linear light: values at or below 0.03928 are divided by
// 12.92, larger ones are raised to the power 2.4 after offsetting. For example, 1.0 gives 1.0, and
// 0.5 gives (0.555 / 1.055)^2.4, about 0.214.
double Channel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// Weights the linear channels, so that green counts most and blue least. The weights sum to 1, so
// white gives 1.0 and black gives 0.0.
double Luminance(const QColor& color) {
    return 0.2126 * Channel(color.redF()) + 0.7152 * Channel(color.greenF()) + 0.0722 * Channel(color.blueF());
}

// The ratio runs from 1 (same luminance) to 21 (white on black: 1.05 / 0.05), and the order of the
// two colours does not matter. The 0.05 added to both sides keeps black from dividing by zero.
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast against background of the pixels the picture covers (its
// ink, not the soft edges), laid over that background.
double StrongestContrast(const QImage& picture, const QColor& background) {
    // ARGB32 is not premultiplied, so each pixel's colour is read apart from its alpha, whatever
    // format the grabbed or rendered image came in.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // Starting at 1.0 means a picture with no pixel at alpha 200 or above scores 1.0, which fails
    // both thresholds instead of passing unchecked.
    double strongest = 1.0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = QColor::fromRgba(image.pixel(x, y));
            // Pixels under alpha 200 are the soft edges. Each remaining pixel is compared by its
            // own colour, without blending it into the background.
            if (pixel.alpha() < 200) continue;
            strongest = std::max(strongest, Contrast(pixel, background));
        }
    }
    return strongest;
}

// Text as a reader needs it; pictures and large marks need less.
constexpr double kTextContrast = 4.5;
// Used only for the toolbar pictures. The dialog texts and the Report Selection labels use the
// text threshold.
constexpr double kPictureContrast = 3.0;

}  // namespace

// Qt Test runs initTestCase once before the other slots, and runs dialogTextsStandOut once for
// each row that dialogTextsStandOut_data adds.
class PaletteTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void dialogTextsStandOut_data();
    void dialogTextsStandOut();
    void reportSelectionPicturesStandOut();
    void toolbarPicturesStandOut();
    void helpPagesTakeThePalette();

private:
    // The dark palette that was set for the whole application. The picture tests read their
    // expected backgrounds from it, because a picture's pixmap carries no background of its own.
    QPalette dark_;
};

void PaletteTest::initTestCase() {
    // The Fusion style is set before the palette, so that widgets draw with the palette's colours
    // rather than with the platform's.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    dark_ = DarkPalette();
    QApplication::setPalette(dark_);
}

// Each name here must match one of the branches in dialogTextsStandOut; a name that matches none
// leaves shown empty, and the QVERIFY on it fails.
void PaletteTest::dialogTextsStandOut_data() {
    QTest::addColumn<QString>("dialog");
    for (const char* name : {"Report Selection", "About", "Font Size", "Date Format", "Advanced", "File Listing",
                             "Directory Size", "Large Files", "Deletion Candidates", "Time Range", "Growth"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void PaletteTest::dialogTextsStandOut() {
    QFETCH(QString, dialog);
    guitest::CleanState state;
    const QString root = state.Path(QStringLiteral("tree"));
    // The tree needs one existing directory below the root so that it, and the path box, have a
    // real base directory to show.
    QDir(root).mkpath(QStringLiteral("alpha"));
    CDirectoryTreeCtrl::VolumeSource source;
    // The tree's top-level volumes are replaced by the temporary root, so what the dialogs show
    // does not depend on the machine's own drives.
    source.TopLevel = [root] { return std::vector<TopLevelVolume>{{root.toStdString(), VolumeKind::Fixed}}; };
    CDirectoryTreeCtrl::SetDefaultVolumeSource(source);
    Options().SetBaseDirectoryOfAll((root + QStringLiteral("/alpha")).toStdString());
    // Fills the file types that the option dialogs list before any of them is built.
    ParseFileTypes(Options().FileListing.Filetypes, FileTypes());
    auto profile = state.NewProfile();

    std::unique_ptr<QDialog> shown;
    if (dialog == QLatin1String("Report Selection")) shown = std::make_unique<CReportSelectionDlg>();
    if (dialog == QLatin1String("About")) shown = std::make_unique<CAboutDlg>();
    if (dialog == QLatin1String("Font Size")) shown = std::make_unique<CFontSizeDlg>(Options(), *profile);
    if (dialog == QLatin1String("Date Format")) shown = std::make_unique<CDateFormatDlg>(Options(), *profile);
    if (dialog == QLatin1String("Advanced")) shown = std::make_unique<CAdvancedOptionsDlg>(Options(), *profile);
    if (dialog == QLatin1String("File Listing")) shown = std::make_unique<CFileListingDlg>(Options(), *profile);
    if (dialog == QLatin1String("Directory Size")) shown = std::make_unique<CDirectorySizeDlg>(Options(), *profile);
    if (dialog == QLatin1String("Large Files")) shown = std::make_unique<CLargeFilesDlg>(Options(), *profile);
    if (dialog == QLatin1String("Deletion Candidates")) shown = std::make_unique<CDeletionCandidatesDlg>(Options(), *profile);
    if (dialog == QLatin1String("Time Range")) shown = std::make_unique<CTimeRangeDlg>(Options(), *profile);
    if (dialog == QLatin1String("Growth")) shown = std::make_unique<CGrowthDlg>(Options(), *profile);
    QVERIFY(shown);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));

    // Counts the labels and buttons checked; the test fails at the end if the count is zero, so a
    // dialog with no visible text cannot pass untested.
    int texts = 0;
    for (QLabel* label : shown->findChildren<QLabel*>()) {
        // Hidden labels and blank ones draw no text to measure.
        if (!label->isVisible() || label->text().trimmed().isEmpty()) continue;
        ++texts;
        // The background comes from the label's own palette and role, so a widget that overrides
        // the application palette is measured against its own colours.
        const QColor background = label->palette().color(label->backgroundRole());
        const double contrast = StrongestContrast(label->grab().toImage(), background);
        QVERIFY2(contrast >= kTextContrast,
                 qPrintable(QStringLiteral("\"%1\": contrast %2").arg(label->text()).arg(contrast)));
    }
    // Check boxes and radio buttons: their text is the strongest mark they draw.
    for (QAbstractButton* button : shown->findChildren<QAbstractButton*>()) {
        // Disabled buttons are skipped because their text is drawn in the palette's weaker
        // disabled colours. Push buttons and other button kinds are not checked here.
        if (!button->isVisible() || !button->isEnabled() || button->text().trimmed().isEmpty() ||
            !(qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)))
            continue;
        ++texts;
        const QColor background = button->palette().color(button->backgroundRole());
        const double contrast = StrongestContrast(button->grab().toImage(), background);
        QVERIFY2(contrast >= kTextContrast,
                 qPrintable(QStringLiteral("\"%1\": contrast %2").arg(button->text()).arg(contrast)));
    }
    QVERIFY(texts > 0);
    // Puts back an empty volume source so the next row or test starts without this row's root.
    CDirectoryTreeCtrl::SetDefaultVolumeSource({});
}

void PaletteTest::reportSelectionPicturesStandOut() {
    guitest::CleanState state;
    CReportSelectionDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    int pictures = 0;
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        // Only buttons that carry a picture are checked and counted.
        if (button->icon().isNull()) continue;
        ++pictures;
        const QImage picture = button->icon().pixmap(button->iconSize()).toImage();
        // The label part of the picture: its right-hand side, past the glyph.
        const QImage label = picture.copy(picture.width() / 4, 0, picture.width() * 3 / 4, picture.height());
        // The label part is text, so it is held to 4.5 against the palette's button colour.
        const double contrast = StrongestContrast(label, dark_.color(QPalette::Button));
        QVERIFY2(contrast >= kTextContrast, qPrintable(QStringLiteral("%1: contrast %2")
                                                           .arg(button->accessibleName().isEmpty()
                                                                    ? button->objectName()
                                                                    : button->accessibleName())
                                                           .arg(contrast)));
    }
    // Exactly six pictured buttons are expected, so a picture that goes missing or is added
    // changes the result.
    QCOMPARE(pictures, 6);
}

void PaletteTest::toolbarPicturesStandOut() {
    guitest::CleanState state;
    // Starts the whole program so that the main frame builds its toolbar.
    guitest::Program program(state);
    QVERIFY(program.started);
    auto* toolBar = program.Frame()->findChild<QToolBar*>();
    QVERIFY(toolBar);
    int pictures = 0;
    for (QAction* action : toolBar->actions()) {
        if (action->isSeparator() || action->icon().isNull()) continue;
        ++pictures;
        // Every icon is rendered at 24 by 24, whatever size the toolbar itself uses.
        const QImage picture = action->icon().pixmap(QSize(24, 24)).toImage();
        // Toolbar pictures sit on the window colour and need only 3.0.
        const double contrast = StrongestContrast(picture, dark_.color(QPalette::Window));
        QVERIFY2(contrast >= kPictureContrast,
                 qPrintable(QStringLiteral("%1: contrast %2").arg(action->iconText()).arg(contrast)));
    }
    // At least 15 pictures must be found, so an empty or half-built toolbar fails.
    QVERIFY(pictures >= 15);
}

void PaletteTest::helpPagesTakeThePalette() {
    QTextBrowser browser;
    int pages = 0;
    // Walks the html pages compiled into the program's resources under :/help.
    QDirIterator help(QStringLiteral(":/help"), {QStringLiteral("*.html")});
    while (help.hasNext()) {
        const QString page = help.next();
        ++pages;
        // Prefixing the resource path ":/help/x.html" with "qrc" gives the URL "qrc:/help/x.html".
        browser.setSource(QUrl(QStringLiteral("qrc") + page));
        // Base is the colour the browser paints the page on, taken from the application palette.
        const QColor base = browser.palette().color(QPalette::Base);
        for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                // No colour of its own, or one that reads on the palette's background.
                if (format.foreground().style() == Qt::NoBrush || format.isAnchor()) continue;
                // Only fragments that set a colour of their own are measured, each against the
                // page background.
                const double contrast = Contrast(format.foreground().color(), base);
                QVERIFY2(contrast >= kTextContrast, qPrintable(QStringLiteral("%1: \"%2\" contrast %3")
                                                                   .arg(page, it.fragment().text())
                                                                   .arg(contrast)));
            }
        }
    }
    // At least five pages must be found, so a missing resource directory cannot pass with nothing
    // checked.
    QVERIFY(pages >= 5);
}

QTEST_MAIN(PaletteTest)
#include "palette_test.moc"
