#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cstring>
#include <vector>

// The 16-bit samples of a CAF file as the soundtrack writes it (stereo, interleaved); none when it
// cannot be read.
inline std::vector<qint16> cafSamples(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The data chunk: its name, its size in 8 bytes and an edit count in 4 before the samples.
    const qsizetype data = bytes.indexOf("data");
    if (data < 0)
        return {};
    const qsizetype first = data + 16;
    std::vector<qint16> samples(size_t(bytes.size() - first) / 2);
    std::memcpy(samples.data(), bytes.constData() + first, samples.size() * sizeof(qint16));
    return samples;
}
