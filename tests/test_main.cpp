// Main of every test binary: fixes the environment the tests rely on (UTC time
// zone, the oracle Python, the source and build folders), then runs the tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("QV_PYTHON", QV_TEST_PYTHON, 0);
    setenv("QV_SOURCE_DIR", QV_TEST_SOURCE_DIR, 0);
    setenv("QV_BINARY_DIR", QV_TEST_BINARY_DIR, 0);
    // Oracle scripts run offline: astropy must never try to download.
    setenv("ASTROPY_SKIP_CONFIG_UPDATE", "1", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
