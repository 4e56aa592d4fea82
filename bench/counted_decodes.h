#pragma once

#include "core/image_pipeline.h"
#include "core/photo_decoder.h"

#include <QThread>

#include <atomic>

// Photo decodes for an image pipeline that count themselves, and those made on the main thread
// (the thread that made this), where none should be.
struct CountedDecodes {
    std::atomic<int> all{0};
    std::atomic<int> onMain{0};
    const QThread* mainThread = QThread::currentThread();

    ImagePipeline::Decode decode() {
        return [this](const QString& path, int maxPixels, std::stop_token stop) {
            ++all;
            if (QThread::currentThread() == mainThread)
                ++onMain;
            return PhotoDecoder::decode(path, maxPixels, ImageGeometry::Fit::exact, stop);
        };
    }
};
