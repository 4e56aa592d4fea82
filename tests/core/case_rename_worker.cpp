// Begins a rename that changes only the letter case of a file's name and is killed before it
// finishes: the process end that the rename's recovery is for.
#include "core/case_rename.h"

#include <QCoreApplication>

#include <signal.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    if (!CaseRename::begin(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])))
        return 1;
    ::raise(SIGKILL);
    return 0;
}
