// Every test starts from the initial process state, in UTC and the C locale, so
// that reports do not depend on the machine that runs them.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

#include "core/globals.h"
#include "platform/clock.h"

namespace {

class ResetState : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        quillory::ResetProcessState();
        quillory::SetClockForTesting({});
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("TZ", "UTC", 1);
    tzset();
    setlocale(LC_ALL, "C");
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ResetState);
    return RUN_ALL_TESTS();
}
