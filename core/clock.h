// The current time, replaceable by tests so that reports are reproducible.
#pragma once

#include <cstdint>
#include <functional>

namespace quillory {

// Seconds since 1970-01-01 UTC.
int64_t CurrentTime();

// Tests fix the clock; an empty function restores the real one.
void SetClockForTesting(std::function<int64_t()> clock);

}  // namespace quillory
