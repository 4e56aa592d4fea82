// Undo and redo of the change history and the titles that name them.
#include "model/changes.h"

#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "model/overloaded.h"
#include "model/video_editing.h"
#include "platform/paths.h"

namespace {

QList<Change> without(QList<Change> stack, const QUuid& id) {
    stack.removeIf([&id](const Change& entry) { return entry.id == id; });
    return stack;
}

QString localized(const QString& name) {
    return QCoreApplication::translate("GalleryModel", name.toUtf8().constData());
}

} // namespace

Changes::Changes(GalleryModel& model, ChangeEffects& effects)
    : ModelPart(model), m_engine(std::make_unique<ChangeEngine>(effects, m_fileQueue)) {}

Changes::~Changes() = default;

bool Changes::canUndo() const {
    return !model().browsing().isScanning() &&
           (!m_undoStack.isEmpty() || m_isSaving || m_engine->pendingSteps() > 0);
}

bool Changes::canRedo() const {
    return !m_redoStack.isEmpty() && !model().browsing().isScanning();
}

QString Changes::undoTitle() const {
    return m_undoStack.isEmpty() ? tr("Undo") : tr("Undo %1").arg(name(m_undoStack.last().kind));
}

QString Changes::redoTitle() const {
    return m_redoStack.isEmpty() ? tr("Redo") : tr("Redo %1").arg(name(m_redoStack.last().kind));
}

QString Changes::name(const Change::Kind& kind) {
    return std::visit(Overloaded{
                          [](const Change::Clips& clips) { return localized(clips.edit.name); },
                          [](const Change::CutStart&) { return tr("Cut Start"); },
                          [](const Change::Trash&) { return tr("Move to Trash"); },
                          [](const Change::Group& group) {
                              return group.created
                                         ? tr("New Folder with %1 Items").arg(group.items.size())
                                         : tr("Move %1 Items").arg(group.items.size());
                          },
                          [](const Change::CopyGroup& group) {
                              return tr("New Folder with %1 Items").arg(group.items.size());
                          },
                          // Localized when the batch was made.
                          [](const Change::Batch& batch) { return batch.label; },
                          [](const Change::Render& render) { return localized(render.name); },
                          [](const Change::Sequence& sequence) { return localized(sequence.name); },
                          [](const Change::Rename&) { return tr("Rename"); },
                          [](const Change::Like&) { return tr("Like"); },
                          [](const Change::Unlike&) { return tr("Unlike"); },
                      },
                      kind);
}

void Changes::perform(Change change, std::function<void()> onFailure, std::function<void()> then) {
    m_engine->run([change] { return std::optional<Change>(change); }, true, std::move(onFailure),
                  [this, then = std::move(then)](const Change&, const Change& finished) {
                      // The redo stack goes only when a new change succeeds, not when it is
                      // queued.
                      setRedoStack({});
                      setUndoStack(m_undoStack + QList<Change>{finished});
                      if (then)
                          then();
                  });
}

void Changes::undo() {
    if (canUndo())
        stepHistory(false);
}

void Changes::redo() {
    if (canRedo())
        stepHistory(true);
}

// Undo takes from the undo stack and runs backwards; redo the mirror image. A video edit is
// applied at once, also while changes are queued. Anything else waits its turn and takes the
// entry on top when it runs; it stays on its stack while it runs and leaves it by its id, so
// entries pushed meanwhile stay. A failed run drops its entry and leaves the other stack alone.
void Changes::stepHistory(bool forward) {
    if (stepEdit(forward))
        return;
    const auto stack = [this, forward] { return forward ? m_redoStack : m_undoStack; };
    const auto setStack = [this, forward](QList<Change> list) {
        forward ? setRedoStack(std::move(list)) : setUndoStack(std::move(list));
    };
    const auto setOther = [this, forward](QList<Change> list) {
        forward ? setUndoStack(std::move(list)) : setRedoStack(std::move(list));
    };
    const auto other = [this, forward] { return forward ? m_undoStack : m_redoStack; };

    auto taken = std::make_shared<std::optional<QUuid>>();
    m_engine->run(
        [this, forward, stack, taken]() -> std::optional<Change> {
            // A second undo pressed while the first still ran may find a video edit on top
            // when its turn comes: that one, too, is applied at once and moves no view.
            if (stack().isEmpty() || stepEdit(forward))
                return std::nullopt;
            *taken = stack().last().id;
            return stack().last();
        },
        forward,
        [stack, setStack, taken] {
            if (*taken)
                setStack(without(stack(), **taken));
        },
        [this, stack, setStack, other, setOther](const Change& entry, const Change& finished) {
            setStack(without(stack(), entry.id));
            setOther(other() + QList<Change>{finished});
            reveal(entry.source);
        });
}

bool Changes::stepEdit(bool forward) {
    const QList<Change>& from = forward ? m_redoStack : m_undoStack;
    if (from.isEmpty())
        return false;
    const Change top = from.last();
    const auto* sequence = std::get_if<Change::Sequence>(&top.kind);
    if (!sequence)
        return false;
    model().editing().applyEdit(forward ? sequence->after : sequence->before, top.source);
    QList<Change> taken = forward ? m_redoStack : m_undoStack;
    taken.removeLast();
    const QList<Change> given = (forward ? m_undoStack : m_redoStack) + QList<Change>{top};
    forward ? setRedoStack(std::move(taken)) : setUndoStack(std::move(taken));
    forward ? setUndoStack(given) : setRedoStack(given);
    return true;
}

void Changes::reveal(const QString& url) {
    GalleryModel& gallery = model();
    if (!gallery.browsing().imageSet().contains(url))
        return;
    const bool isCurrent = gallery.browsing().currentURL() == url;
    if (!gallery.browsing().onlySelected() ||
        gallery.likes().selectedNames().contains(paths::lastComponent(url))) {
        if (!isCurrent)
            gallery.browsing().show(url);
        return;
    }
    const QStringList& visible = gallery.browsing().visibleImages();
    if (!visible.isEmpty()) {
        if (isCurrent)
            gallery.browsing().show(visible.first());
        return;
    }
    gallery.browsing().setOnlySelected(false);
    gallery.browsing().show(url);
}
