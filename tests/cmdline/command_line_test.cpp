// The command-line walk under both word forms, its routines recording what
// each word became.
#include <gtest/gtest.h>

#include <string>

#include "cmdline/command_line.h"

namespace {

using qv::String;
using qv::StringList;

// Walks words and logs each routine call; options known to the table are
// "-qvTestOne" (one value) and "-qvTestNone" (no value), ASCII case ignored.
std::string walkLog(qv::OptionWordForm form, const StringList& words) {
    std::string log;
    const bool anyDash = form == qv::OptionWordForm::AnyDash;
    qv::CommandLineWalk walk{
        .programWord = "qvTest",
        .optionForm = form,
        .skipEmptyWords = anyDash,
        .comment = nullptr,
        .help = [&log] { log += "help;"; },
        .defaultsFile = [&log](const StringList& w,
                               int64_t i) { log += "file:" + w[size_t(i)] + " " + w[size_t(i + 1)] + ";"; },
        .option =
            [&log](const StringList& w, int64_t i) -> int64_t {
                const String key = qv::optionKey(w[size_t(i)]);
                if (key == "qvtestnone") {
                    log += "none;";
                    return 1;
                }
                if (key != "qvtestone" || size_t(i + 1) >= w.size()) return 0;
                log += "one=" + w[size_t(i + 1)] + ";";
                return 2;
            },
        .unknownOption = [&log](const String& w) { log += "unknown:" + w + ";"; },
        .inputName = [&log](const String& w) { log += "name:" + w + ";"; },
    };
    if (anyDash) walk.comment = [&log](const StringList&, int64_t i) { log += "comment@" + std::to_string(i) + ";"; };
    ::testing::internal::CaptureStdout();
    qv::walkCommandLine(walk, words);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "\n   qvTestArgumentsCommandLine ===============\n");
    return log;
}

TEST(CommandLineWalk, WordsUnderBothForms) {
    using enum qv::OptionWordForm;
    struct Case {
        qv::OptionWordForm form;
        StringList words;
        std::string log;
    };
    const Case cases[] = {
        {AnyDash, {}, "help;"},
        {DashQ, {}, "help;"},
        // Help words in either case and with one or two dashes; "-helpme" is not one.
        {AnyDash, {"-HELP", "--h", "-helpme"}, "help;help;unknown:-helpme;"},
        {DashQ, {"--Help", "-H", "-helpme"}, "help;help;name:-helpme;"},
        // Option words and their values; a value-less option at the end.
        {AnyDash, {"a", "--QVTESTONE", "5", "-qvTestNone"}, "name:a;one=5;none;"},
        {DashQ, {"a", "-qvtestone", "5", "-QVTESTNONE"}, "name:a;one=5;none;"},
        // An option short of its value goes to unknownOption.
        {DashQ, {"-qvTestOne"}, "unknown:-qvTestOne;"},
        // Empty words, "#" words, a lone dash and words not starting with "-q".
        {AnyDash, {"", "-", "x", "#c", "-qvTestNone"}, "unknown:-;name:x;comment@3;"},
        {DashQ, {"", "-", "-x", "#c", "-q"}, "name:;name:-;name:-x;name:#c;unknown:-q;"},
        // The defaults-file word: two dashes only under AnyDash; a trailing one is dropped.
        {AnyDash, {"--qvDefaultsFile", "f", "-QVDEFAULTSFILE"}, "file:--qvDefaultsFile f;"},
        {DashQ, {"--qvDefaultsFile", "f", "-qvdefaultsfile", "g", "-qvDefaultsFile"},
         "name:--qvDefaultsFile;name:f;file:-qvdefaultsfile g;"},
    };
    for (const Case& c : cases) {
        std::string words;
        for (const String& w : c.words) words += "[" + w + "]";
        EXPECT_EQ(walkLog(c.form, c.words), c.log) << words;
    }
}

TEST(CommandLineWords, PassedOverKeysAndCommandString) {
    for (const char* word : {"-qx", "-QXanything", "--qvqvOld", "-qvQv"})
        EXPECT_TRUE(qv::isPassedOverOptionKey(qv::optionKey(word))) << word;
    for (const char* word : {"-q", "-qv", "-qvq", "-xqx"})
        EXPECT_FALSE(qv::isPassedOverOptionKey(qv::optionKey(word))) << word;
    EXPECT_EQ(qv::commandStringOf("qvTest", {"a", "", "-b"}), "qvTest  a    -b");
}

}  // namespace
