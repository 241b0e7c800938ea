// The menu tests' library folder rig: the scratch folder named after the running test.
#include "tests/storefront/frontend/MenuLibraryFolder.h"

#include <gtest/gtest.h>

#include <string>

std::filesystem::path MenuLibraryFolder::ScratchForThisTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::current_path() / "scratch" / (std::string(info->test_suite_name()) + "." + info->name());
}
