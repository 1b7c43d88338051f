// Explorer data files: an input is never overwritten.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "child_run.h"
#include "explorer_common/explorer_output.h"

namespace {

TEST(ExplorerOutput, AnInputIsNeverReplacedAndOtherFilesAreWritten) {
    // The temporary stream is destroyed at the end of this statement, so the data is on file
    // before the child starts.
    std::ofstream("output_input.qvb", std::ios::binary) << "data\n";
    const qv::StringList inputs = {"output_input.qvb"};
    const qvtest::ChildRun refused = qvtest::runInChild([&] {
        qv::OutputFile out;
        // The path is spelled differently from the one in the input list, so comparing the two
        // strings would not be enough to refuse it.
        qv::openExplorerOutput(out, "./output_input.qvb", inputs, "Can not open ./output_input.qvb");
    });
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, qvtest::fatalFrame("Can not write ./output_input.qvb over an input file"));
    std::ifstream in("output_input.qvb", std::ios::binary);
    // The refusal must come before the file is opened for writing, which would already have
    // emptied it.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "data\n");

    const qvtest::ChildRun written = qvtest::runInChild([&] {
        qv::OutputFile out;
        qv::openExplorerOutput(out, "output_other.csv", inputs, "Can not open output_other.csv");
        qv::writeOutput(out, qv::String("1,2\n"));
        qv::finishExplorerOutput(out);
    });
    // A child whose block returns normally ends with 99, so no fatal exit took place.
    EXPECT_EQ(written.exitCode, 99);
    std::ifstream other("output_other.csv", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "1,2\n");

    // When the folder is missing, the caller's own message is what the fatal exit prints.
    const qvtest::ChildRun unopened = qvtest::runInChild([&] {
        qv::OutputFile out;
        qv::openExplorerOutput(out, "no_such_dir/x.csv", inputs,
                               "Can not open no_such_dir/x.csv file to write CSV out");
    });
    EXPECT_EQ(unopened.exitCode, 1);
    EXPECT_EQ(unopened.out, qvtest::fatalFrame("Can not open no_such_dir/x.csv file to write CSV out"));
}

}  // namespace
