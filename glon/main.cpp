// qvLumi: the galactic longitude explorer of the qvTK suite.
#include "glon/driver.h"
#include "runtime/entry.h"
#include "runtime/platform.h"

int main(int argc, char** argv) {
    // One run at a time writes in a folder.
    qv::holdOutputFolder();
    return qv::programEntry(argc, argv, "qvLumi", qvlumi::qvLumiMain);
}
