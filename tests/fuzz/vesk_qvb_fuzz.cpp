// Fuzz target: any bytes as the text of one of the data analysis plotter's
// .qvb files. A read file appends whole rows of the sample table; a failed
// one appends nothing.
#include "explorer_fuzz.h"
#include "plotter/reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const String text(reinterpret_cast<const char*>(data), size);
    qvvesk::Observatory observatory;
    DoubleArray values;
    fuzz::untilExplorerExit([&] {
        const qvvesk::QvbTextResult result = qvvesk::parseQvbText(text, observatory, values);
        if (result != qvvesk::QvbTextResult::Read && !values.empty()) __builtin_trap();
        if (values.size() % size_t(qvvesk::kQvbColumns) != 0) __builtin_trap();
    });
    return 0;
}
