#include "platform/termination.h"

#include <atomic>
#include <csignal>

namespace quillory {

namespace {

std::atomic<int> gSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free atomics");

void OnTermination(int sig) { gSignal.store(sig, std::memory_order_relaxed); }

}  // namespace

void CatchTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = OnTermination;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read blocked on a slow file system returns, and the walk stops.
    action.sa_flags = SA_RESETHAND;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

const std::atomic<int>& TerminationFlag() { return gSignal; }

}  // namespace quillory
