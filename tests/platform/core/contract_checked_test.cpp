// This file checks its contracts whatever the build type.
#undef ORCHARD_CONTRACTS
#define ORCHARD_CONTRACTS 1
#include "platform/core/contract.h"

#include <gtest/gtest.h>

namespace orchard::test {
namespace {

int Halve(int _even) {
    // With the check in force 7 stops here; without it the division would quietly give 3.
    ORCHARD_CONTRACT(_even % 2 == 0, "an odd number reached Halve");
    return _even / 2;
}

TEST(ContractChecked, HoldingContractLetsTheCallGoOn) { EXPECT_EQ(Halve(8), 4); }

TEST(ContractCheckedDeathTest, BrokenContractAbortsNamingFileLineMessageAndCondition) {
    // The threadsafe style runs the test binary anew for the dying child instead of relying on a
    // bare fork, which is risky once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Halve(7),
                 "contract_checked_test\\.cpp:[0-9]+: internal contract broken: an odd number reached Halve "
                 "\\(_even % 2 == 0\\)");
}

}  // namespace
}  // namespace orchard::test
