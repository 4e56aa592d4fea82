#pragma once

#include "model/change.h"
#include "model/model_part.h"
#include "platform/published.h"
#include "platform/work_queue.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class ChangeEffects;
class ChangeEngine;

// The history of changes and the engine every undoable change to files runs through: the undo
// and redo stacks, the saving flag, what the Trash holds from this run, and the model's two
// serial queues of disk work.
class Changes final : public ModelPart {
    Q_DECLARE_TR_FUNCTIONS(Changes)

public:
    // The engine's runs report to effects, which must outlive the part.
    Changes(GalleryModel& model, ChangeEffects& effects);
    ~Changes();

    // Every undoable change to files runs through one serial queue of steps (change_engine.h).
    ChangeEngine& engine() { return *m_engine; }
    const ChangeEngine& engine() const { return *m_engine; }
    // The two serial queues of the model's disk work; only the model's own operations use them.
    // The read queue serves the scan and record reads of an open, the file queue everything
    // else, so a long copy never delays opening a folder (work_queue.h).
    WorkQueue& fileQueue() { return m_fileQueue; }
    WorkQueue& readQueue() { return m_readQueue; }

    bool isSaving() const { return m_isSaving; }
    void setSaving(bool saving) { publish(this, m_isSaving, saving); }
    const QList<Change>& undoStack() const { return m_undoStack; }
    void setUndoStack(QList<Change> stack) { publish(this, m_undoStack, std::move(stack)); }
    const QList<Change>& redoStack() const { return m_redoStack; }
    void setRedoStack(QList<Change> stack) { publish(this, m_redoStack, std::move(stack)); }
    // Items this run moved to the Trash and did not put back.
    int trashedCount() const { return m_trashedCount; }
    void setTrashedCount(int count) { publish(this, m_trashedCount, count); }

    bool canUndo() const;
    bool canRedo() const;
    QString undoTitle() const;
    QString redoTitle() const;
    // The step name of a change as the history titles show it.
    static QString name(const Change::Kind& kind);

    // Queues the change; when it succeeds the redo stack is emptied, the finished change goes
    // onto the undo stack and then is called. When it fails, onFailure runs before the alert.
    void perform(Change change, std::function<void()> onFailure = {},
                 std::function<void()> then = {});
    // Undoes the newest history entry, or redoes the newest undone one: a video edit at once,
    // anything else as a step of the change queue that takes the entry when its turn comes.
    void undo();
    void redo();

private:
    // Takes the newest entry of one history stack through a queued run onto the other.
    void stepHistory(bool forward);
    // Applies the video edit on top of the undo (redo) stack at once and moves it onto the other
    // stack; false when the top entry is not a video edit.
    bool stepEdit(bool forward);
    // Brings the item of a finished undo or redo into view.
    void reveal(const QString& url);

    bool m_isSaving = false;
    QList<Change> m_undoStack;
    QList<Change> m_redoStack;
    int m_trashedCount = 0;
    WorkQueue m_fileQueue{QStringLiteral("app.morvane.files")};
    WorkQueue m_readQueue{QStringLiteral("app.morvane.reads")};
    // Last, so the engine goes first and after it the queue its runs wait on.
    std::unique_ptr<ChangeEngine> m_engine;
};
