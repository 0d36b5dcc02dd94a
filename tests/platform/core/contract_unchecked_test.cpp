// This file leaves its contracts out, as a Release build does.
#undef ORCHARD_CONTRACTS
#define ORCHARD_CONTRACTS 0
#include "platform/core/contract.h"

#include <gtest/gtest.h>

namespace orchard::test {
namespace {

TEST(ContractUnchecked, ConditionIsNeitherEvaluatedNorEnforced) {
    int evaluated = 0;
    auto broken = [&evaluated] {
        ++evaluated;
        return false;
    };
    ORCHARD_CONTRACT(broken(), "never checked here");
    EXPECT_EQ(evaluated, 0);
}

}  // namespace
}  // namespace orchard::test
