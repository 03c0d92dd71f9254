// The time the space map takes to lay out and draw a scan of many directories,
// offscreen: the layout alone, and layout with painting into an image as a resize
// does, on the calling thread and on a worker as the window redraws. Wall and CPU
// (user + sys) time per run, best and median of the runs.
//   QT_QPA_PLATFORM=offscreen space_map_bench [DIRECTORIES] [RUNS]
#include <sys/resource.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "history/scan_tree.h"
#include "report/treemap_layout.h"
#include "ui/pictures/space_map_view.h"

namespace {

double CpuMs(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// count directories, ten to a parent, as a deep file server has them.
quillory::ScanTree MadeTree(int count) {
    std::vector<quillory::RecordedDirectory> dirs{{"", 0, 0, 0}};
    for (int i = 1; i < count; ++i) {
        const std::string parent = i <= 10 ? std::string() : dirs[static_cast<size_t>(i / 10)].Path;
        const uint64_t size = 1000 + static_cast<uint64_t>(i % 97) * 7919 + static_cast<uint64_t>(i % 13) * 1000000;
        dirs.push_back({parent.empty() ? "d" + std::to_string(i) : parent + "/d" + std::to_string(i), 1, size, size});
    }
    quillory::RecordedScan scan;
    scan.Summary.Base = "/srv";
    scan.Directories = quillory::RecordedDirectories::FromPaths(dirs);
    quillory::RecordedScan earlier = scan;
    for (size_t i = 0; i < earlier.Directories.size(); i += 3) earlier.Directories[i].Size /= 2;
    return quillory::BuildScanTree(scan, &earlier);
}

template <typename F>
void Measure(const char* what, int runs, F&& run) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        const double cpu0 = CpuMs();
        timer.start();
        run(i);
        wall.push_back(timer.nsecsElapsed() / 1e6);
        cpu.push_back(CpuMs() - cpu0);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-44s wall best %7.1f ms, median %7.1f ms; cpu (user+sys) median %7.1f ms\n", what, wall.front(),
                wall[wall.size() / 2], cpu[cpu.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 30000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 10;
    auto tree = std::make_shared<quillory::ScanTree>(MadeTree(count));
    std::printf("%d directories, 1920 x 1080, %d runs each\n", count, runs);

    quillory::TreemapTree layout;
    for (const auto& node : tree->Nodes) layout.Size.push_back(node.Size);
    layout.ChildStart = tree->ChildStart;
    layout.ChildList = tree->ChildList;
    quillory::TreemapOptions every;
    every.MaxDepth = 12;
    every.MinSide = 0;
    Measure("layout of every directory", runs, [&](int) {
        const auto rects = quillory::LayOutTree(layout, 0, quillory::MapRect{0, 0, 1920, 1080}, every);
        if (!rects[0].Laid) std::abort();
    });

    quillory::ui::SpaceMapView view;
    view.SetTree(tree);
    view.resize(1920, 1080);
    for (int depth : {3, 12}) {
        view.SetDepth(depth);
        const std::string what = "layout and drawing, depth " + std::to_string(depth);
        Measure(what.c_str(), runs, [&](int) {
            if (view.DrawNow().isNull()) std::abort();
        });
    }
    // As the window redraws: on a worker, the window's thread only waiting for events.
    // Its own CPU time beside the whole process's shows what is left on it.
    for (int depth : {3, 12}) {
        std::vector<double> wall, window, all;
        for (int i = 0; i < runs; ++i) {
            view.SetDepth(i % 2 ? depth : depth - 1);
            while (!view.PictureIsCurrent()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            view.SetDepth(i % 2 ? depth - 1 : depth);
            QElapsedTimer timer;
            const double window0 = CpuMs(RUSAGE_THREAD), all0 = CpuMs();
            timer.start();
            while (!view.PictureIsCurrent()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            wall.push_back(timer.nsecsElapsed() / 1e6);
            window.push_back(CpuMs(RUSAGE_THREAD) - window0);
            all.push_back(CpuMs() - all0);
        }
        std::sort(wall.begin(), wall.end());
        std::sort(window.begin(), window.end());
        std::sort(all.begin(), all.end());
        std::printf("redrawn on a worker, depth %-2d: wall median %7.1f ms; cpu (user+sys) median %7.1f ms, of it on the "
                    "window's thread %5.1f ms\n",
                    depth, wall[wall.size() / 2], all[all.size() / 2], window[window.size() / 2]);
    }
    return 0;
}
