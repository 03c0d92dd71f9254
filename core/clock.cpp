/*
 * Gives the current time in seconds, from a function that tests install when one is set, otherwise
 * from the system clock.
 */
#include "core/clock.h"

#include <ctime>

namespace quillory {

namespace {
std::function<int64_t()>& TestClock() {
    static std::function<int64_t()> clock;
    return clock;
}
}  // namespace

int64_t CurrentTime() {
    if (auto& clock = TestClock()) return clock();
    return static_cast<int64_t>(std::time(nullptr));
}

void SetClockForTesting(std::function<int64_t()> clock) { TestClock() = std::move(clock); }

}  // namespace quillory
