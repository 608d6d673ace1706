#pragma once

// Where the test material is: the art in the repository (tests/fixtures),
// and the genuine driver's songs and logs, which are kept for testing only
// beside the checkout and may be absent. A test that needs those starts with
// TEXTSHOW_NEEDS_DRIVER_FIXTURES(), which skips it, saying what is missing,
// when they are not there.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

inline std::filesystem::path artFixture(std::string_view name) {
    return std::filesystem::path(TEXTSHOW_ART_FIXTURES_DIR) / name;
}

inline bool haveDriverFixtures() { return std::string_view(TEXTSHOW_DRIVER_FIXTURES_DIR).size() > 0; }

// A song or log of the genuine driver's; only where haveDriverFixtures().
inline std::filesystem::path driverFixture(std::string_view name) {
    return std::filesystem::path(TEXTSHOW_DRIVER_FIXTURES_DIR) / name;
}

constexpr const char* kDriverFixturesMissing =
    "needs the genuine driver's songs and logs (shared/fixtures/driver beside the checkout, "
    "or -DTEXTSHOW_FIXTURES_DIR=DIR): not there";

}  // namespace testing_support

#define TEXTSHOW_NEEDS_DRIVER_FIXTURES()                              \
    do {                                                              \
        if (!testing_support::haveDriverFixtures()) {                 \
            GTEST_SKIP() << testing_support::kDriverFixturesMissing; \
        }                                                             \
    } while (false)
