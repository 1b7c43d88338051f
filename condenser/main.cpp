// qvMerk: the data condenser of the qvTK suite.
#include "condenser/pipeline/driver.h"
#include "runtime/entry.h"
#include "runtime/platform.h"

int main(int argc, char** argv) {
    // The driver owns and initialises the run's records and joins the PNG
    // writers before it returns.
    static const qv::ProgramHooks hooks = {
        "qvMerk",
        nullptr,
        qvmerk::qvMerkMain,
        nullptr,
    };
    // One run at a time writes in a folder.
    qv::holdOutputFolder();
    return qv::programEntry(argc, argv, hooks);
}
