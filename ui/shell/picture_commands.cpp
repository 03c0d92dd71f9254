/*
 * Builds the pictures' part of a menu. Space Map and Growth Chart open windows over the history
 * place named in the general options. Show as Map opens a space map on the base recorded on the
 * active report window. Each picture window is parented to the frame and reloads whenever the
 * frame reports a finished report. Report windows get their base stored on their first finish, and
 * on opening, the menu enables Show as Map only when such a base exists and the view's kind maps
 * space.
 */
#include "ui/shell/picture_commands.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "core/globals.h"
#include "core/report_kinds.h"
#include "scan/history_access.h"
#include "ui/pictures/growth_chart_window.h"
#include "ui/pictures/space_map_window.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/report_view.h"

namespace quillory::ui {

namespace {

// The base of a report window: the base its kind's options named when it ran.
constexpr const char* kBaseProperty = "quilloryReportBase";

PictureCommands CommandsFor(std::function<void(ReportKind)> newReport) {
    PictureCommands commands;
    // Sets the kind's base directory in the options before newReport runs, so its options dialog
    // opens on that directory; with no newReport only the option changes.
    commands.OpenReport = [newReport](ReportKind kind, const std::string& dir) {
        Options().Common(kind).BaseDirectory = dir;
        if (newReport) newReport(kind);
    };
    return commands;
}

}  // namespace

void AddPictureCommands(CMainFrame* frame, QMenu* menu, std::function<void(ReportKind)> newReport) {
    menu->addSeparator();
    auto openMap = [frame, newReport](const std::string& base) {
        auto* window = new SpaceMapWindow(HistoryPlaceOf(Options().General), base, CommandsFor(newReport), frame);
        // A scan recorded by Rescan (or any report) shows once it is done.
        QObject::connect(frame, &CMainFrame::ReportFinished, window, &SpaceMapWindow::Reload);
        window->show();
    };
    QAction* map = menu->addAction(QObject::tr("Space &Map..."), frame, [openMap] { openMap({}); });
    map->setStatusTip(QObject::tr("Show a recorded scan as a map of the space each directory takes"));
    QAction* chart = menu->addAction(QObject::tr("Growth &Chart..."), frame, [frame] {
        auto* window = new GrowthChartWindow(HistoryPlaceOf(Options().General), {}, frame);
        QObject::connect(frame, &CMainFrame::ReportFinished, window, &GrowthChartWindow::Reload);
        window->show();
    });
    chart->setStatusTip(QObject::tr("Show the size of a base over its recorded scans"));
    QAction* asMap = menu->addAction(QObject::tr("Show as M&ap"), frame, [frame, openMap] {
        // A view with no stored base yields an empty string, the same base the Space Map command
        // opens with.
        if (CQuilloryView* view = frame->ActiveView()) openMap(view->property(kBaseProperty).toByteArray().toStdString());
    });
    asMap->setStatusTip(QObject::tr("Show the base of this Directory Size or Growth report as a space map"));
    QObject::connect(menu, &QMenu::aboutToShow, frame, [frame, asMap] {
        CQuilloryView* view = frame->ActiveView();
        asMap->setEnabled(view && view->property(kBaseProperty).isValid() &&
                          KindRow(view->Kind()).MapsSpace);
    });
    // Report windows remember their base as they are made.
    QObject::connect(frame, &CMainFrame::ReportFinished, frame, [](CQuilloryView* view) {
        // Only the first finish records the base, so later changes to the kind's options do not
        // move an existing window's base.
        if (view && !view->property(kBaseProperty).isValid())
            view->setProperty(kBaseProperty, QByteArray::fromStdString(Options().Common(view->Kind()).BaseDirectory));
    });
}

}  // namespace quillory::ui
