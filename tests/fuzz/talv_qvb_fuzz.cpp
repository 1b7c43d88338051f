// Fuzz target: any bytes as the text of one of the sky mapper's .qvb files
// (ending at its first zero byte), read with the built-in settings, once
// without and once with a sample box; and each line read as a data line.
#include <string_view>

#include "explorer_fuzz.h"
#include "sky/reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const String text(reinterpret_cast<const char*>(data), size);
    qvtalv::SkyMapperSettings settings;
    qvtalv::qvTalvInitDefaults(settings);
    fuzz::untilExplorerExit([&] {
        qvtalv::SkyState open;
        (void)qvtalv::readQvbText(text.c_str(), settings, qvtalv::sampleBoxFromSettings(settings), 0.0, open);
        qvtalv::SkyState boxed;
        qvtalv::SampleBox box{true, 10.0, 200.0, -30.0, 60.0};
        (void)qvtalv::readQvbText(text.c_str(), settings, box, 1.0, boxed);
    });
    std::string_view rest(text.c_str());
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const qvtalv::QvbLineValues values = qvtalv::parseQvbDataLine(rest.substr(0, end));
        if (values.count < 0 || values.count > 20) __builtin_trap();
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return 0;
}
