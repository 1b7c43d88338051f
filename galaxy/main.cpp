// qvBrin: the galaxy explorer of the qvTK suite.
#include "galaxy/driver.h"
#include "runtime/entry.h"
#include "runtime/platform.h"

int main(int argc, char** argv) {
    // The driver owns its records and joins the PNG writers before it returns.
    static const qv::ProgramHooks hooks = {
        "qvBrin",
        nullptr,
        qvbrin::qvBrinMain,
        nullptr,
    };
    // One run at a time writes in a folder.
    qv::holdOutputFolder();
    return qv::programEntry(argc, argv, hooks);
}
