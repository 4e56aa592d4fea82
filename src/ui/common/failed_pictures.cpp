/*
 * An entry counts only while the pipeline's version of the path equals the noted one.
 */
#include "ui/common/failed_pictures.h"

#include "core/image_pipeline.h"

void FailedPictures::note(const QString& path) {
    m_failed.insert(path, m_pipeline.version(path));
}

bool FailedPictures::failed(const QString& path) {
    const auto found = m_failed.constFind(path);
    if (found == m_failed.cend())
        return false;
    // Two absent versions compare equal, so such a file stays failed.
    if (*found == m_pipeline.version(path))
        return true;
    m_failed.erase(found);
    return false;
}
