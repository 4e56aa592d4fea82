#include "support/test_home.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace testing {

TestHome::TestHome() {
    char pattern[] = "/tmp/morvane-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made)
        std::abort();
    m_path = QString::fromLocal8Bit(made);
    const QByteArray home = made;
    setenv("HOME", home.constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", home.constData(), 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

TestHome::~TestHome() {
    // Give back permissions a test may have taken away, so the whole tree can go.
    QDirIterator it(m_path, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        chmod(QFile::encodeName(it.next()).constData(), 0700);
    QDir(m_path).removeRecursively();
}

} // namespace testing
