#pragma once

#include <QByteArray>
#include <QString>

// What the decoder takes from a file's EXIF data: its orientation and its embedded thumbnail.
struct ExifInfo {
    int orientation = 1;  // 1 to 8, as the EXIF tag; 1 when absent or unreadable
    QByteArray thumbnail; // the encoded thumbnail, empty when there is none

    static ExifInfo read(const QByteArray& fileBytes);
    static ExifInfo read(const QString& path);

    // Sets Exiv2 up once for the process, before any thread reads with it: every reader of
    // metadata calls this first.
    static void prepareExiv2();
};
