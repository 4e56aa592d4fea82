#include "support/test_home.h"

#include "core/decode_budget.h"
#include "core/folder_order.h"
#include "core/image_pipeline.h"
#include "core/photo_decoder.h"
#include "platform/settings.h"

#include <QFile>

#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testing {

namespace {

// Works on the names' bytes, so that names that are not UTF-8 go too, and gives back permissions
// a test may have taken away.
void removeTree(const std::string& path) {
    chmod(path.c_str(), 0700);
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string child = path + '/' + name;
            struct stat status;
            if (lstat(child.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
                removeTree(child);
            else
                unlink(child.c_str());
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

std::string& homeToRemove() {
    static std::string home;
    return home;
}

// What the application's delegate owns and installs, made for the test in its home: the model
// and the views reach these. Released before the home is removed, since the settings write their
// file as they go.
struct Services {
    Settings settings{Settings::defaultFilePath()};
    DecodeBudget budget{PhotoDecoder::pixelLimit};
    ImagePipeline pipeline;

    Services() {
        Settings::install(&settings);
        DecodeBudget::install(&budget);
        ImagePipeline::install(&pipeline);
    }
    // A folder order saved on its own thread writes the settings.
    ~Services() { FolderOrder::flush(); }
};

std::unique_ptr<Services>& services() {
    static std::unique_ptr<Services> made;
    return made;
}

// Anything written after main() returned would make the home again: it is removed once more
// when the process ends.
void removeHomeAtExit() {
    removeTree(homeToRemove());
}

} // namespace

TestHome::TestHome() {
    char pattern[] = "/tmp/morvane-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made)
        std::abort();
    m_path = QString::fromLocal8Bit(made);
    if (homeToRemove().empty())
        std::atexit(removeHomeAtExit);
    homeToRemove() = made;
    const QByteArray home = made;
    setenv("HOME", home.constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", home.constData(), 1);
    // A test's temporary folders go with its home, including any it could not remove itself.
    const QByteArray temporary = home + "/tmp";
    mkdir(temporary.constData(), 0700);
    setenv("TMPDIR", temporary.constData(), 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    services() = std::make_unique<Services>();
}

TestHome::~TestHome() {
    services().reset();
    removeTree(QFile::encodeName(m_path).toStdString());
}

} // namespace testing
