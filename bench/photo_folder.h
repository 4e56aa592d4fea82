#pragma once

#include "detailed_image.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QString>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>

// A folder of `count` detailed 1600 x 1200 JPEG photos named by `format` (one %d for the number):
// `pictures` distinct ones, the other names hard links to them.
inline void makeLinkedPhotos(const QString& folder, int count, int pictures, const char* format) {
    QDir().mkpath(folder);
    const QImage detail = detailedImage(1600, 1200);
    const auto name = [&](int number) { return folder + "/" + QString::asprintf(format, number); };
    for (int picture = 0; picture < pictures; ++picture) {
        QImage image = detail;
        QPainter painter(&image);
        painter.setOpacity(0.6);
        painter.fillRect(image.rect(), QColor::fromHsv(picture * 360 / pictures, 200, 220));
        painter.end();
        image.save(name(picture), "JPEG", 85);
    }
    for (int i = pictures; i < count; ++i) {
        if (link(QFile::encodeName(name(i % pictures)).constData(),
                 QFile::encodeName(name(i)).constData()) != 0)
            std::perror("link");
    }
}

// The entries of a folder as readdir gives them, for a baseline.
inline int bareListing(const QString& folder) {
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    int count = 0;
    while (readdir(dir))
        ++count;
    closedir(dir);
    return count;
}
