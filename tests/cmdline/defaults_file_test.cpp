// The qvDefaults.txt files: which of the two top-level files are read from
// where, and how one file is read beneath others and cut into lines.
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

// A reader that logs what it is asked to do: "announce:<path>;",
// "opened:<path>;", "<path>:[<line>];" and "fatal;".
qv::DefaultsFileReader loggingReader(std::string& log, bool nests) {
    return {
        .announce = [&log](const String& path) { log += "announce:" + path + ";"; },
        .opened = [&log](const String& path) { log += "opened:" + path + ";"; },
        .nests = nests,
        .endWord = nests,
        .line = [&log](const String& path, const String& line,
                       const StringList&) { log += path + ":[" + line + "];"; },
        .fatal = [&log](const String& message) { log += "fatal:" + message.substr(0, 24) + ";"; },
    };
}

// A program at the root has the directory text ""; run from "/" that is the
// current directory, so "/qvDefaults.txt" is read once, not once as the
// program's and again as the current directory's.
TEST(TopDefaultsFiles, EachDirectoryIsReadOnce) {
    const std::filesystem::path home = std::filesystem::current_path();
    const String other = home.string() == "/" ? "/tmp" : home.string();
    struct Case {
        const char* runFrom;  // "" for the test's own directory
        String programDir;
        bool current;
    };
    const Case cases[] = {
        {"/", "", true}, {"/", "/", true}, {"/", other, false},
        {"", "", false}, {"", home.string(), true}, {"", ".", true},
    };
    for (const Case& c : cases) {
        if (*c.runFrom != '\0') std::filesystem::current_path(c.runFrom);
        EXPECT_EQ(qv::programDirectoryIsCurrent(c.programDir), c.current)
            << "from '" << c.runFrom << "', program in '" << c.programDir << "'";
        std::filesystem::current_path(home);
    }

    writeFile("qvDefaults.txt", "-a 1\n");
    const String here = home.string() + "/qvDefaults.txt";
    std::string log;
    qv::readTopDefaultsFiles(loggingReader(log, false), home.string());
    EXPECT_EQ(log, "announce:" + here + ";opened:" + here + ";" + here + ":[-a 1];announce:qvDefaults.txt;");
    log.clear();
    qv::readTopDefaultsFiles(loggingReader(log, false), "/cmdline-no-such-folder");
    EXPECT_EQ(log, "announce:/cmdline-no-such-folder/qvDefaults.txt;announce:qvDefaults.txt;opened:qvDefaults.txt;"
                   "qvDefaults.txt:[-a 1];");
    std::remove("qvDefaults.txt");
}

TEST(DefaultsFile, LinesNestingAndTheEndWord) {
    writeFile("cmdline_a.txt", "# note\n\n-x 1\r\n-qvDefaultsFile cmdline_b.txt\n-QVDEFAULTSFILE\n" +
                                   std::string("-y\0-z\n", 6));
    writeFile("cmdline_b.txt", "  b line\n-qvDefaultsEnd\nnever\n");
    writeFile("cmdline_self.txt", "-qvDefaultsFile ./cmdline_self.txt\n");
    struct Case {
        const char* path;
        bool nests;  // and ends at -qvDefaultsEnd
        size_t depth;  // files already on the chain, none of them this one
        std::string log;
    };
    const Case cases[] = {
        {"cmdline_missing.txt", true, 0, "announce:cmdline_missing.txt;"},
        {".", true, 0, "announce:.;"},
        // Lines end at "\n" only; the text ends at its first zero byte.
        {"cmdline_a.txt", true, 0,
         "announce:cmdline_a.txt;opened:cmdline_a.txt;cmdline_a.txt:[-x 1\r];announce:cmdline_b.txt;"
         "opened:cmdline_b.txt;cmdline_b.txt:[  b line];cmdline_a.txt:[-y];"},
        {"cmdline_b.txt", false, 0,
         "announce:cmdline_b.txt;opened:cmdline_b.txt;cmdline_b.txt:[  b line];cmdline_b.txt:[-qvDefaultsEnd];"
         "cmdline_b.txt:[never];"},
        // A file naming itself under another spelling; one level too deep.
        {"cmdline_self.txt", true, 0,
         "announce:cmdline_self.txt;opened:cmdline_self.txt;announce:./cmdline_self.txt;"
         "fatal:Defaults file ( ./cmdlin;"},
        {"cmdline_b.txt", true, qv::kMaxDefaultsFileDepth - 1,
         "announce:cmdline_b.txt;opened:cmdline_b.txt;cmdline_b.txt:[  b line];"},
        {"cmdline_b.txt", true, qv::kMaxDefaultsFileDepth, "announce:cmdline_b.txt;fatal:Defaults file ( cmdline_;"},
        {"cmdline_missing.txt", true, qv::kMaxDefaultsFileDepth, "announce:cmdline_missing.txt;"},
    };
    for (const Case& c : cases) {
        std::string log;
        StringList chain(c.depth, "cmdline_missing.txt");
        qv::readDefaultsFile(loggingReader(log, c.nests), c.path, chain);
        EXPECT_EQ(log, c.log) << c.path << " depth " << c.depth;
        EXPECT_EQ(chain.size(), c.depth);
    }
    for (const char* path : {"cmdline_a.txt", "cmdline_b.txt", "cmdline_self.txt"}) std::remove(path);
}

TEST(DefaultsFile, UnrecognizedLineMessageEchoesPathAndLine) {
    EXPECT_EQ(qv::unrecognizedDefaultsLineMessage("a\x01.txt", "-qvMerkNo 1\r"),
              "Defaults file ( a?.txt )\n has this line's unrecognized first word:\n-qvMerkNo 1?");
}

}  // namespace
