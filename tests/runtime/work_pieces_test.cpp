// Texts cut at line ends for reading on several threads, and buffers made
// present in pieces.
#include "runtime/work_pieces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Every line of the text lies whole in exactly one piece, and the pieces in
// order are the text, for any piece count.
TEST(LineAlignedPieces, EveryLineLiesWholeInOnePiece) {
    const std::vector<std::string> texts = {"", "\n", "one line without an end", "a\nbb\nccc\n",
                                            "a\nbb\nccc\nlast without an end", std::string(5000, 'x') + "\nshort\n",
                                            "\n\n\n\n\n\n"};
    for (const std::string& text : texts) {
        for (int64_t pieces : {0, 1, 2, 3, 7, 64}) {
            const char* begin = text.data();
            const char* end = begin + text.size();
            const std::vector<const char*> starts = qv::lineAlignedPieceStarts(begin, end, pieces);
            SCOPED_TRACE("text of " + std::to_string(text.size()) + " bytes in " + std::to_string(pieces));
            ASSERT_EQ(starts.size(), size_t(std::max<int64_t>(pieces, 1)) + 1);
            EXPECT_EQ(starts.front(), begin);
            EXPECT_EQ(starts.back(), end);
            std::string joined;
            for (size_t k = 0; k + 1 < starts.size(); ++k) {
                ASSERT_LE(starts[k], starts[k + 1]);
                // A piece other than the first starts at a line start.
                if (k > 0 && starts[k] != end) {
                    EXPECT_EQ(starts[k][-1], '\n');
                }
                joined.append(starts[k], starts[k + 1]);
            }
            EXPECT_EQ(joined, text);
        }
    }
}

TEST(LineAlignedPieces, PieceCountFollowsTheTextSizeWithinTheThreads) {
    const size_t mib = qv::kMinTextPieceBytes;
    EXPECT_EQ(qv::textPieceCount(0, 8), 1);
    EXPECT_EQ(qv::textPieceCount(mib - 1, 8), 1);
    EXPECT_EQ(qv::textPieceCount(2 * mib, 8), 2);
    EXPECT_EQ(qv::textPieceCount(100 * mib, 8), 8);
    EXPECT_EQ(qv::textPieceCount(100 * mib, 0), 1);
}

// Making a buffer's pages present changes none of its bytes, for ranges that
// start and end anywhere, within one piece or across many, on 1 to 4 threads.
TEST(PopulateInPieces, LeavesEveryByteAsItWas) {
    const size_t size = 3 * qv::kPopulatePieceBytes + 12345;
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 2654435761u >> 13);
    const std::vector<uint8_t> before = bytes;
    const size_t ranges[][2] = {{0, size}, {1, size - 1}, {4095, qv::kPopulatePieceBytes + 1}, {17, 100}, {size - 5, 5}};
    for (int32_t threads = 1; threads <= 4; ++threads)
        for (const auto& range : ranges) {
            qv::populateInPieces(bytes.data() + range[0], range[1], threads);
            ASSERT_EQ(bytes, before) << "from " << range[0] << ", " << range[1] << " bytes, " << threads << " threads";
        }
    qv::populateInPieces(nullptr, size, 4);  // nothing to do
}

}  // namespace
