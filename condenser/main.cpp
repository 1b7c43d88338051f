// qvMerk: the data condenser of the qvTK suite.
#include "condenser/driver.h"
#include "condenser/settings.h"
#include "runtime/entry.h"

int main(int argc, char** argv) {
    static const qv::ProgramHooks hooks = {
        "qvMerk",
        qvmerk::qvMerkInitDefaults,
        qvmerk::qvMerkMain,
        qvmerk::qvMerkFinish,
    };
    return qv::programEntry(argc, argv, hooks);
}
