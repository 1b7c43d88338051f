// The explorers' container operations.
#include <gtest/gtest.h>

#include <vector>

#include "explorer_common/explorer_containers.h"
#include "runtime/files.h"

namespace {

using qv::DoubleArray;
using qv::String;
using qv::StringList;

TEST(ExplorerContainers, TextsAndStringLists) {
    EXPECT_EQ(qv::stringFromText(""), "");
    EXPECT_EQ(qv::stringFromText(nullptr), "");
    EXPECT_EQ(qv::concatText(String(), "abc"), "abc");
    EXPECT_EQ(qv::concatText(String("ab"), String()), "ab");
    EXPECT_EQ(qv::concatText(String("ab"), static_cast<const char*>(nullptr)), "ab");

    const char* const texts[] = {"a", "", "bc"};
    EXPECT_EQ(qv::makeStringList(texts, 3), (StringList{"a", "", "bc"}));
    EXPECT_TRUE(qv::makeStringList(texts, -1).empty());

    StringList source = {"x", "y"};
    StringList target = {"old"};
    qv::moveStringList(target, source);
    EXPECT_EQ(target, (StringList{"x", "y"}));
    EXPECT_TRUE(source.empty());
    qv::moveStringList(target, target);
    EXPECT_EQ(target, (StringList{"x", "y"}));
    qv::freeStringList(target);
    EXPECT_TRUE(target.empty());
}

TEST(ExplorerContainers, ZeroAssignAndResizeArrays) {
    EXPECT_EQ(qv::zeroDoubleArray(5), DoubleArray(5, 0.0));
    EXPECT_TRUE(qv::zeroDoubleArray(0).empty());
    EXPECT_TRUE(qv::zeroDoubleArray(-3).empty());

    DoubleArray a = {1, 2, 3};
    qv::resizeDoubleArray(a, 10);
    EXPECT_EQ(a, (DoubleArray{1, 2, 3, 0, 0, 0, 0, 0, 0, 0}));
    qv::resizeDoubleArray(a, 2);
    EXPECT_EQ(a, (DoubleArray{1, 2}));
    qv::resizeDoubleArray(a, -1);
    EXPECT_TRUE(a.empty());

    DoubleArray b = {4, 5};
    qv::assignDoubleArray(b, b);
    EXPECT_EQ(b, (DoubleArray{4, 5}));
    qv::assignDoubleArray(a, b);
    EXPECT_EQ(a, b);

    const qv::NpzMember member{"velGLonP180", {1, 2, 3}};
    const qv::NpzMember copy = qv::copyNpzMember(member);
    EXPECT_EQ(copy.name, member.name);
    EXPECT_EQ(copy.data, member.data);
}

TEST(ExplorerContainers, ContiguousPairwiseSumSplitsAbove128Values) {
    std::vector<double> values;
    for (int k = 0; k < 129; ++k) values.push_back(0.1 * k + 1e-3 / (k + 1));
    // 129 values: the first 64 and the other 65 are summed apart.
    EXPECT_EQ(qv::pairwiseSumContiguous(values.data(), 129),
              qv::pairwiseSumContiguous(values.data(), 64) + qv::pairwiseSumContiguous(values.data() + 64, 65));
    EXPECT_EQ(qv::pairwiseSumContiguous(values.data(), 0), 0.0);
}

}  // namespace
