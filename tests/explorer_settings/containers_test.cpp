// The explorers' pairwise sum of adjacent values.
#include <gtest/gtest.h>

#include <vector>

#include "explorer_common/explorer_containers.h"
#include "runtime/files.h"

namespace {

TEST(ExplorerContainers, ContiguousPairwiseSumSplitsAbove128Values) {
    std::vector<double> values;
    for (int k = 0; k < 129; ++k) values.push_back(0.1 * k + 1e-3 / (k + 1));
    // 129 values: the first 64 and the other 65 are summed apart.
    EXPECT_EQ(qv::pairwiseSumContiguous(values.data(), 129),
              qv::pairwiseSumContiguous(values.data(), 64) + qv::pairwiseSumContiguous(values.data() + 64, 65));
    EXPECT_EQ(qv::pairwiseSumContiguous(values.data(), 0), 0.0);
}

}  // namespace
