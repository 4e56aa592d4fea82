// Another program on the X server that files are dropped on: a plain window that takes drops of
// text/uri-list as a copy and prints what it got. Arguments: x y width height of the window.
// Prints "ready" once shown, then one line per dropped URI and "action copy" or
// "action <number>", and quits.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

class Target : public QWidget {
public:
    Target() { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { take(*event); }
    void dragMoveEvent(QDragMoveEvent* event) override { take(*event); }
    void dropEvent(QDropEvent* event) override {
        for (const QByteArray& line : event->mimeData()->data("text/uri-list").split('\n')) {
            if (!line.trimmed().isEmpty())
                std::printf("%s\n", line.trimmed().constData());
        }
        take(*event);
        if (event->dropAction() == Qt::CopyAction)
            std::printf("action copy\n");
        else
            std::printf("action %d\n", int(event->dropAction()));
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }

private:
    // Only a copy: the file must stay where it was.
    static void take(QDropEvent& event) {
        if (!event.mimeData()->hasFormat("text/uri-list") ||
            !(event.possibleActions() & Qt::CopyAction)) {
            event.ignore();
            return;
        }
        event.setDropAction(Qt::CopyAction);
        event.accept();
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 5)
        return 2;
    Target target;
    target.setGeometry(arguments[1].toInt(), arguments[2].toInt(), arguments[3].toInt(),
                       arguments[4].toInt());
    target.show();
    QTimer shown;
    QObject::connect(&shown, &QTimer::timeout, &target, [&] {
        if (!target.windowHandle() || !target.windowHandle()->isExposed())
            return;
        shown.stop();
        std::printf("ready\n");
        std::fflush(stdout);
    });
    shown.start(10);
    return app.exec();
}
