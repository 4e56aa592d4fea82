// Likes and unlikes the files of a folder into a destination until it is killed: the writer whose
// sudden end the leftover tests need.
#include "core/selection_store.h"

#include <QCoreApplication>
#include <QDir>

#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString destination = QString::fromLocal8Bit(argv[2]);
    const QStringList names = QDir(folder).entryList(QDir::Files);
    const auto remove = [](const QString& path) -> Status {
        ::unlink(QFile::encodeName(path).constData());
        return success();
    };
    for (;;) {
        for (const QString& name : names) {
            SelectionStore store(folder, destination, remove);
            const Result<SelectionResult> liked = store.select(folder + "/" + name);
            if (!liked || !store.undo(liked->record))
                return 1;
        }
    }
}
