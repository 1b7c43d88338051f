// qvTalv: the sky mapper of the qvTK suite.
#include "runtime/entry.h"
#include "runtime/platform.h"
#include "sky/driver.h"

int main(int argc, char** argv) {
    // One run at a time writes in a folder.
    qv::holdOutputFolder();
    return qv::programEntry(argc, argv, "qvTalv", qvtalv::qvTalvMain);
}
