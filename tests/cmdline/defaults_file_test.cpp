// The qvDefaults.txt files: which of the two top-level files are read from
// where, and how one file is opened beneath others and cut into lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cmdline/defaults_file.h"

namespace {

using qv::String;
using qv::StringList;

void writeFile(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// The top-level files read and announced, as "read:<path>;" and "only:<path>;".
std::string topFilesLog(const String& programDir) {
    std::string log;
    qv::readTopDefaultsFiles(
        programDir, [&log](const String& path) { log += "read:" + path + ";"; },
        [&log](const String& path) { log += "only:" + path + ";"; });
    return log;
}

// A program at the root has the directory text ""; run from "/" it must read
// "/qvDefaults.txt" once, not once as its own and again as the current one.
TEST(TopDefaultsFiles, EachDirectoryIsReadOnce) {
    const std::filesystem::path home = std::filesystem::current_path();
    const String other = home.string() == "/" ? "/tmp" : home.string();
    struct Case {
        const char* runFrom;  // "" for the test's own directory
        String programDir;
        std::string log;
    };
    const Case cases[] = {
        {"/", "", "read:/qvDefaults.txt;only:qvDefaults.txt;"},
        {"/", "/", "read://qvDefaults.txt;only:qvDefaults.txt;"},
        {"/", other, "read:" + other + "/qvDefaults.txt;read:qvDefaults.txt;"},
        {"", "", "read:/qvDefaults.txt;read:qvDefaults.txt;"},
        {"", home.string(), "read:" + home.string() + "/qvDefaults.txt;only:qvDefaults.txt;"},
        {"", ".", "read:./qvDefaults.txt;only:qvDefaults.txt;"},
    };
    for (const Case& c : cases) {
        if (*c.runFrom != '\0') std::filesystem::current_path(c.runFrom);
        EXPECT_EQ(topFilesLog(c.programDir), c.log)
            << "from '" << c.runFrom << "', program in '" << c.programDir << "'";
        EXPECT_EQ(qv::programDirectoryIsCurrent(c.programDir), c.log.find("only:") != std::string::npos);
        std::filesystem::current_path(home);
    }
}

TEST(DefaultsFileOpen, UnreadableNestedAndTextCutAtZeroByte) {
    String text;
    EXPECT_EQ(qv::openDefaultsFile("cmdline_missing.txt", {}, text), qv::DefaultsFileOpen::Unreadable);
    EXPECT_EQ(qv::openDefaultsFile(".", {}, text), qv::DefaultsFileOpen::Unreadable);

    writeFile("cmdline_a.txt", std::string("-a 1\n-b 2\0-c 3\n", 15));
    EXPECT_EQ(qv::openDefaultsFile("cmdline_a.txt", {}, text), qv::DefaultsFileOpen::Opened);
    EXPECT_EQ(text, "-a 1\n-b 2");

    // On the chain under another spelling, or one level below the deepest.
    EXPECT_EQ(qv::openDefaultsFile("cmdline_a.txt", {"x", "./cmdline_a.txt"}, text), qv::DefaultsFileOpen::Nested);
    EXPECT_EQ(qv::openDefaultsFile("cmdline_a.txt", StringList(qv::kMaxDefaultsFileDepth - 1, "x"), text),
              qv::DefaultsFileOpen::Opened);
    EXPECT_EQ(qv::openDefaultsFile("cmdline_a.txt", StringList(qv::kMaxDefaultsFileDepth, "x"), text),
              qv::DefaultsFileOpen::Nested);
    // A missing file is passed over however deep the chain.
    EXPECT_EQ(qv::openDefaultsFile("cmdline_missing.txt", StringList(qv::kMaxDefaultsFileDepth, "x"), text),
              qv::DefaultsFileOpen::Unreadable);
    std::remove("cmdline_a.txt");
}

TEST(DefaultsFileLines, LinesEndAtNewlineOnlyAndTheRoutineMayStop) {
    struct Case {
        const char* text;
        const char* stopAt;  // the routine returns false for this line, if any
        std::string lines;
    };
    const Case cases[] = {
        {"", nullptr, ""},
        {"a\nb", nullptr, "[a][b]"},
        {"a\r\n\nb\n", nullptr, "[a\r][][b]"},
        {"a\nstop\nc\n", "stop", "[a][stop]"},
    };
    for (const Case& c : cases) {
        std::string lines;
        qv::forEachDefaultsLine(c.text, [&](const String& line) {
            lines += "[" + line + "]";
            return c.stopAt == nullptr || line != c.stopAt;
        });
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

}  // namespace
