// Every test starts from the initial process state (which the window's tests work on;
// the others run their reports in contexts of their own), in UTC, so that reports do
// not depend on the machine that runs them. The process locale is C, or the one named by
// QUILLORY_TEST_LOCALE: the report tests run once more in a locale whose decimal
// separator is a comma, where the C library's number formatting would differ.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "core/globals.h"
#include "core/clock.h"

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
    // Reports record their scans in the history: in a folder of this run's own, not
    // in the home folder of whoever runs the tests.
    char state[] = "/tmp/quillory-test-state-XXXXXX";
    if (mkdtemp(state) != nullptr) setenv("XDG_STATE_HOME", state, 1);
    tzset();
    const char* locale = std::getenv("QUILLORY_TEST_LOCALE");
    if (setlocale(LC_ALL, locale ? locale : "C") == nullptr) {
        std::fprintf(stderr, "test locale %s is not installed (scripts/install-deps.sh makes it)\n", locale);
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ResetState);
    const int status = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(state, ignored);
    return status;
}
