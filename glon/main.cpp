// qvLumi: the galactic longitude explorer of the qvTK suite.
#include "glon/driver.h"
#include "runtime/entry.h"

int main(int argc, char** argv) {
    // The driver owns its records and joins the PNG writers before it returns.
    static const qv::ProgramHooks hooks = {
        "qvLumi",
        nullptr,
        qvlumi::qvLumiMain,
        nullptr,
    };
    return qv::programEntry(argc, argv, hooks);
}
