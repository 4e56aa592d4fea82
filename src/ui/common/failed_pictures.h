#pragma once

#include <QHash>
#include <QString>

#include <optional>

class ImagePipeline;

// The files whose picture failed to load, each at the version of the file it failed at: a file
// still being written fails until it is whole, and its next version is tried again. Main thread
// only.
class FailedPictures {
public:
    explicit FailedPictures(ImagePipeline& pipeline) : m_pipeline(pipeline) {}

    // The picture of path failed at the version the pipeline knows now.
    void note(const QString& path);
    // Whether it failed at that version; a newer version is forgotten as failed.
    bool failed(const QString& path);

private:
    ImagePipeline& m_pipeline;
    QHash<QString, std::optional<double>> m_failed;
};
