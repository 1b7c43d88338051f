// End to end: a plot that repeats an earlier plot's picture is written as a
// copy of it; the copy must be the very picture the plot draws when the
// earlier plot is not requested (and so nothing is copied).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e_shell.h"

namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs qvMerk on ../obs in a new folder of the scratch folder.
void condense(const fs::path& scratch, const std::string& folder, const std::string& arguments) {
    fs::create_directories(scratch / folder);
    EXPECT_EQ(qvtest::runShell("cd '" + (scratch / folder).string() + "' && " + QV_MERK_PROGRAM + " ../obs " +
                               arguments + " > console.txt 2>&1"),
              0)
        << "see " << (scratch / folder).string() << "/console.txt";
}

TEST(FigureRepeatsEndToEnd, ACopiedPictureIsThePictureTheFigureDraws) {
    const fs::path scratch = qvtest::freshTestFolder();
    ASSERT_EQ(qvtest::runShell(std::string(QV_SAMPLE_OBS_PROGRAM) + " '" + scratch.string() +
                               "/obs' --samples 400 --bins 64 --interval-s 10 --seed 11 > '" + scratch.string() +
                               "/sampleobs.txt' 2>&1"),
              0);
    condense(scratch, "all", "");
    // {earlier, later}: each later plot alone, so that it is drawn.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"086", "087"}, {"096", "097"}, {"386", "387"}, {"396", "397"}, {"207", "110"},
        {"217", "111"}, {"257", "115"}, {"277", "117"}, {"297", "119"},
    };
    auto pictureOf = [](const fs::path& folder, const std::string& number) {
        for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("qvMerk" + number, 0) == 0 && e.path().extension() == ".png") return e.path();
        }
        return fs::path();
    };
    int repeated = 0;
    for (const auto& [earlier, later] : pairs) {
        const fs::path first = pictureOf(scratch / "all", earlier), copied = pictureOf(scratch / "all", later);
        ASSERT_FALSE(first.empty()) << earlier;
        ASSERT_FALSE(copied.empty()) << later;
        const std::string number = std::to_string(std::stoi(later));
        condense(scratch, "only" + later, "-qvMerkPlotRangeL " + number + " " + number);
        const fs::path drawn = pictureOf(scratch / ("only" + later), later);
        ASSERT_FALSE(drawn.empty()) << later;
        EXPECT_EQ(drawn.filename(), copied.filename());
        EXPECT_EQ(readBytes(copied), readBytes(drawn)) << later;
        repeated += readBytes(first) == readBytes(copied);
    }
    // With no bin clip 087 shows 086's figure, and so on: the copies were made.
    EXPECT_GE(repeated, 4);
}

}  // namespace
