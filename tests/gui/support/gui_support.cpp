/*
 * Support code shared by the window tests, running inside the test process. CleanState resets the
 * process-wide options and run state, pins the clock to FixedNow and gives each test a temporary
 * folder for its profile. Program builds a CQuilloryApp on that profile and shows its frame, so a
 * CleanState must be made first and must outlive the Program. StallMeter and ModalAnswerer both
 * hang off QTimer ticks, so they only act while the test lets the event loop run, for example in
 * QTRY_ macros or qWait. Small helpers write file trees, read files back and find menu items.
 */
#include "support/gui_support.h"

#include "ui/shell/main_frame.h"
#include "ui/shell/report_view.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <ctime>

#include "core/globals.h"
#include "core/clock.h"

namespace quillory::guitest {

namespace {

// The offscreen platform says so for every window it cannot size by hints.
QtMessageHandler gDefaultHandler = nullptr;
// Every other message goes on to the handler that was installed before this one.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("does not support propagateSizeHints"))) return;
    gDefaultHandler(type, context, message);
}
void InstallQuietHandler() { gDefaultHandler = qInstallMessageHandler(QuietOffscreenNotes); }

}  // namespace

// The handler is installed when the application object is built, before any window can produce the
// note.
Q_COREAPP_STARTUP_FUNCTION(InstallQuietHandler)

int64_t FixedNow() { return 1797242700; }

// The state is reset before the clock is fixed, so nothing left over from a previous test can
// restore an older clock.
CleanState::CleanState() {
    ResetProcessState();
    SetClockForTesting([] { return FixedNow(); });
}

// Passing an empty function undoes the fixed clock once the test ends.
CleanState::~CleanState() { SetClockForTesting({}); }

QString CleanState::ProfilePath() const { return dir_.filePath(QStringLiteral("Quillory.conf")); }

std::unique_ptr<QSettings> CleanState::NewProfile() const {
    return std::make_unique<QSettings>(ProfilePath(), QSettings::IniFormat);
}

// Each file's parent folders are created first. A file that cannot be opened is skipped without
// any error.
void MakeFiles(const QString& root, const QList<QPair<QString, QByteArray>>& files) {
    for (const auto& [relative, content] : files) {
        const QString path = QDir(root).filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(content);
    }
}

void MakeManyFiles(const QString& dir, int count) {
    QDir().mkpath(dir);
    for (int i = 0; i < count; ++i) {
        // The index is padded to five digits: for example, i = 7 gives "f00007", so the names sort
        // in creation order.
        QFile file(QDir(dir).filePath(QStringLiteral("f%1").arg(i, 5, 10, QLatin1Char('0'))));
        (void)file.open(QIODevice::WriteOnly);
    }
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives the same empty result as an empty file.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

namespace {
qint64 ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Converts CPU time to milliseconds: 2 s and 345,000,000 ns give 2345.
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
}  // namespace

QAction* MenuAction(ui::CMainFrame* frame, const QString& menu, const QString& item) {
    for (QAction* top : frame->menuBar()->actions()) {
        // Only items directly under a top-level menu are searched. Submenus nested deeper are not.
        if (top->text() != menu || !top->menu()) continue;
        for (QAction* action : top->menu()->actions()) {
            if (action->text() == item) return action;
        }
    }
    return nullptr;
}

StallMeter::StallMeter() {
    timer_.setInterval(5);
    // Each tick measures the wall time and the thread CPU time since the previous tick. If the
    // thread worked 120 ms between two ticks, longest_ becomes 120, which is over kStallLimitMs.
    connect(&timer_, &QTimer::timeout, this, [this] {
        longestWall_ = std::max(longestWall_, since_.restart());
        const qint64 cpu = ThreadCpuMs();
        longest_ = std::max(longest_, cpu - cpuAt_);
        cpuAt_ = cpu;
    });
}

// Resets both maxima and takes fresh reference points, so a stall from before Start is never
// counted.
void StallMeter::Start() {
    longest_ = 0;
    longestWall_ = 0;
    cpuAt_ = ThreadCpuMs();
    since_.start();
    timer_.start();
}

ModalAnswerer::ModalAnswerer(std::function<void(QWidget*)> act) : act_(std::move(act)) {
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::Poll);
    timer_.start();
}

void ModalAnswerer::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // answering_ covers the case where act_ lets the event loop run while its dialog is still up.
    // A nested tick then skips that dialog instead of recording and answering it a second time.
    if (!modal || !modal->isVisible() || modal == answering_) return;
    answering_ = modal;
    auto* box = qobject_cast<QMessageBox*>(modal);
    seen_ << (box ? box->text() : modal->windowTitle());
    act_(modal);
    answering_ = nullptr;
}

std::function<void(QWidget*)> ModalAnswerer::Press(QMessageBox::StandardButton button) {
    return [button](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* b = box->button(button)) {
                b->click();
                return;
            }
        }
        // A widget that is not a message box, or that lacks the requested button, is simply
        // closed.
        modal->close();
    };
}

Program::Program(const CleanState& state) : app(state.NewProfile()) {
    ui::StartOptions options;
    options.SplashEnabled = false;
    options.ShowMainWindow = false;
    options.ExecutableDir = QStringLiteral(QUILLORY_BUILD_DIR);
    started = app.InitInstance(options);
    // The frame is shown here only on success, because ShowMainWindow was turned off above.
    if (started) app.MainFrame()->show();
}

Program::~Program() {
    if (!started) return;
    // Finished reports are modified; the tests do not want them saved.
    for (ui::CQuilloryView* view : app.MainFrame()->Views()) view->document()->setModified(false);
    // ExitInstance is reached only when InitInstance succeeded.
    app.ExitInstance();
}

}  // namespace quillory::guitest
