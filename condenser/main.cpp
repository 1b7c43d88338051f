// qvMerk: the data condenser of the qvTK suite.
#include "condenser/pipeline/driver.h"
#include "plot/png_writers.h"
#include "runtime/entry.h"

int main(int argc, char** argv) {
    static const qv::ProgramHooks hooks = {
        "qvMerk",
        nullptr,  // the driver owns and initialises the run's records
        qvmerk::qvMerkMain,
        qv::joinAllPngWriters,
    };
    return qv::programEntry(argc, argv, hooks);
}
