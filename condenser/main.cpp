// qvMerk: the data condenser of the qvTK suite.
#include "condenser/pipeline/driver.h"
#include "runtime/entry.h"
#include "runtime/platform.h"

int main(int argc, char** argv) {
    // One run at a time writes in a folder.
    qv::holdOutputFolder();
    return qv::programEntry(argc, argv, "qvMerk", qvmerk::qvMerkMain);
}
