// qvVesk: the data analysis plotter of the qvTK suite.
#include "plotter/driver.h"
#include "runtime/entry.h"
#include "runtime/platform.h"

int main(int argc, char** argv) {
    static const qv::ProgramHooks hooks = {
        "qvVesk",
        nullptr,  // the driver makes its own settings record with the built-in values
        qvvesk::qvVeskMain,
        nullptr,  // the driver joins every PNG writer before its closing report
    };
    // One run at a time writes in a folder.
    qv::holdOutputFolder();
    return qv::programEntry(argc, argv, hooks);
}
