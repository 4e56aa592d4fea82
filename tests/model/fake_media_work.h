#pragma once

#include "core/time_text.h"
#include "model/media_work.h"
#include "platform/file_ops.h"

#include <QList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

// Media work without encodes: a cut or a render writes a small file naming the call, so every
// file it writes has a digest of its own. Held, each call waits until the test releases it; a
// chosen call fails as an encode would, and renders may leave a folder where a file belongs.
class FakeMediaWork final : public MediaWork {
public:
    explicit FakeMediaWork(bool held = false) : m_released(!held) {}

    // The clip label of the video layer: both times with dots for colons.
    QString label(const TimeRange& range) const override {
        return QString(formatTime(range.start) + QStringLiteral("\u2013") + formatTime(range.end))
            .replace(QLatin1Char(':'), QLatin1Char('.'));
    }
    Status cutClip(const QString&, const TimeRange& range, const QString& target,
                   bool precise) override {
        return write(target, (precise ? "precise clip " : "clip ") + label(range).toUtf8());
    }
    Status render(const QString&, const EditState& edit, const QString& target) override {
        {
            QMutexLocker locker(&m_lock);
            m_rendered.append(edit);
        }
        if (leavesFolder)
            return fileops::makeFolder(target);
        return write(target, "edited");
    }

    void release() {
        QMutexLocker locker(&m_lock);
        m_released = true;
        m_wake.wakeAll();
    }
    // The number of calls started.
    int started() const { return m_started; }
    QThread* thread() const { return m_thread; }
    // The edits the renders were given, in order.
    QList<EditState> rendered() {
        QMutexLocker locker(&m_lock);
        return m_rendered;
    }

    // The call, counted from 1 over cuts and renders, that fails; 0 for none.
    std::atomic<int> failing{0};
    // Renders make a folder at their target, which no digest can read.
    std::atomic<bool> leavesFolder{false};

private:
    Status write(const QString& target, const QByteArray& content) {
        m_thread = QThread::currentThread();
        const int call = ++m_started;
        QMutexLocker locker(&m_lock);
        while (!m_released)
            m_wake.wait(&m_lock);
        if (call == failing)
            return Error::other(QStringLiteral("The clip couldn\u2019t be saved."));
        // A test that ends while a call waits releases it as its folders go: the write then fails
        // as an encode would.
        return fileops::writeAtomically(target, content + " #" + QByteArray::number(call));
    }

    QMutex m_lock;
    QWaitCondition m_wake;
    bool m_released;
    QList<EditState> m_rendered;
    std::atomic<int> m_started{0};
    std::atomic<QThread*> m_thread{nullptr};
};
