// qvVesk: the data analysis plotter of the qvTK suite.
#include "plotter/driver.h"
#include "runtime/entry.h"
#include "runtime/platform.h"

int main(int argc, char** argv) {
    // One run at a time writes in a folder.
    qv::holdOutputFolder();
    return qv::programEntry(argc, argv, "qvVesk", qvvesk::qvVeskMain);
}
