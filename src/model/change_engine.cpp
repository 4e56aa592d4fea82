// The executor: the batch with its roll-back, the dispatch by kind, and the record stores.
#include "model/change_engine.h"

#include "core/selection_store.h"
#include "model/change_files.h"
#include "model/overloaded.h"
#include "platform/paths.h"

#include <algorithm>
#include <utility>

ChangeEngine::ChangeEngine(ChangeEffects& effects, WorkQueue& files)
    : m_effects(effects), m_files(files) {}

void ChangeEngine::run(ChangeProducer producer, bool forward, std::function<void()> onFailure,
                       ChangeCompletion completion) {
    enqueue([this, producer = std::move(producer), forward, onFailure = std::move(onFailure),
             completion = std::move(completion)] {
        return runStep(producer, forward, onFailure, completion);
    });
}

QCoro::Task<> ChangeEngine::runStep(ChangeProducer producer, bool forward,
                                    std::function<void()> onFailure, ChangeCompletion completion) {
    // Read only now, so the change sees what every earlier step left.
    const std::optional<Change> change = producer();
    if (!change)
        co_return;
    auto running = execute(*change, forward, false);
    const Result<Change> finished = co_await running;
    if (finished) {
        completion(*change, *finished);
        co_return;
    }
    if (onFailure)
        onFailure();
    m_effects.alert(finished.error().message());
}

ChangeEngine::ChangeTask ChangeEngine::execute(Change change, bool forward, bool quiet) {
    if (std::holds_alternative<Change::Batch>(change.kind)) {
        auto running = runBatch(std::move(change), forward);
        co_return co_await running;
    }
    ChangeRun run{change, forward, quiet, selectionStore(change.folder, change.destination),
                  m_pendingList.has_value()};
    if (run.inBatch && !m_deferredStores.contains(run.store))
        m_deferredStores.append(run.store);
    auto running = dispatch(std::move(run));
    co_return co_await running;
}

// Parts run quietly whatever the batch was asked; the batch's own message always shows. Only the
// outermost batch of a nesting flushes the record stores and applies the collected list changes
// and like marks, once, at its end.
ChangeEngine::ChangeTask ChangeEngine::runBatch(Change change, bool forward) {
    const Change::Batch batch = std::get<Change::Batch>(change.kind);
    const bool outermost = !m_pendingList.has_value();
    if (outermost) {
        m_pendingList = PendingList{};
        m_pendingLikes = QList<ChangeEffects::LikeMark>{};
    }
    std::vector<Change> parts = batch.parts;
    if (!forward)
        std::reverse(parts.begin(), parts.end());
    std::vector<Change> done;
    std::optional<Error> failure;
    for (const Change& part : parts) {
        auto running = execute(part, forward, true);
        Result<Change> finished = co_await running;
        if (!finished) {
            failure = finished.error();
            break;
        }
        done.push_back(std::move(*finished));
    }
    if (!failure && outermost) {
        auto flushing = flushDeferredStores();
        const Status flushed = co_await flushing;
        if (!flushed)
            failure = flushed.error();
    }
    if (failure) {
        auto rollingBack = rollBack(done, !forward);
        co_await rollingBack;
        if (outermost) {
            auto flushing = flushDeferredStores();
            (void)co_await flushing;
            auto closing = closeBatch();
            co_await closing;
        }
        co_return *failure;
    }
    if (forward)
        m_effects.report(batch.label, QStringLiteral("checkmark.circle"), std::nullopt);
    else
        m_effects.report(tr("Undid %1").arg(batch.label), QStringLiteral("arrow.uturn.backward"),
                         std::nullopt);
    if (outermost) {
        auto closing = closeBatch();
        co_await closing;
    }
    if (!forward)
        std::reverse(done.begin(), done.end());
    Change finished = std::move(change);
    finished.kind = Change::Batch{std::move(done), batch.label};
    finished.id = QUuid::createUuid();
    co_return finished;
}

// Last done first; a part that cannot be run back does not stop the others.
QCoro::Task<> ChangeEngine::rollBack(std::vector<Change> done, bool forward) {
    for (auto part = done.rbegin(); part != done.rend(); ++part) {
        auto running = execute(*part, forward, true);
        (void)co_await running;
    }
}

QCoro::Task<> ChangeEngine::closeBatch() {
    const PendingList collected = m_pendingList.value_or(PendingList{});
    m_pendingList.reset();
    m_effects.removeFromList(QSet<QString>(collected.removed.cbegin(), collected.removed.cend()));
    auto inserting = insertIntoList(collected.added);
    co_await inserting;
    const QList<ChangeEffects::LikeMark> likes =
        m_pendingLikes.value_or(QList<ChangeEffects::LikeMark>{});
    m_pendingLikes.reset();
    m_effects.applyLikes(likes);
}

ChangeEngine::ChangeTask ChangeEngine::dispatch(ChangeRun run) {
    const bool forward = run.forward;
    return std::visit(
        Overloaded{
            [&](const Change::Like&) { return forward ? likeItem(run) : unlikeItem(run); },
            [&](const Change::Unlike&) { return forward ? unlikeItem(run) : likeItem(run); },
            [&](const Change::Trash&) { return forward ? trashItem(run) : putBack(run); },
            [&](const Change::Group&) { return forward ? moveGroupIn(run) : moveGroupBack(run); },
            [&](const Change::CopyGroup&) {
                return forward ? copyGroupIn(run) : removeCopyGroup(run);
            },
            [&](const Change::Rename&) { return renameItem(run); },
            [&](const Change::Clips&) { return applyClips(run); },
            [&](const Change::Render&) { return forward ? writeVideo(run) : removeVideo(run); },
            [&](const Change::CutStart&) { return setCutStart(run); },
            [&](const Change::Sequence&) { return applySequence(run); },
            [&](const Change::Batch&) { return runBatch(run.change, forward); },
        },
        run.change.kind);
}

void ChangeEngine::removeFromList(const QSet<QString>& urls) {
    if (m_pendingList) {
        m_pendingList->removed.append(QStringList(urls.cbegin(), urls.cend()));
        return;
    }
    m_effects.removeFromList(urls);
}

// The empty state of a folder holds none of its likes and clips, so items that come back into it
// (put back, a move undone, a move into it) would show none: its records are read on the file queue
// first, and the items join the list together with them.
QCoro::Task<> ChangeEngine::insertIntoList(QStringList urls) {
    if (m_pendingList) {
        m_pendingList->added.append(urls);
        co_return;
    }
    const std::optional<QString> folder = m_effects.openedFolder();
    const std::optional<QString> destination = m_effects.refillDestination();
    if (urls.isEmpty() || !folder || !destination) {
        m_effects.insertIntoList(urls);
        co_return;
    }
    auto reading = fileWork([folder = *folder, destination = *destination] {
        return Result<FolderRecords>(ChangeFiles::readRecords(folder, destination));
    });
    const Result<FolderRecords> records = co_await reading;
    // Another folder opened meanwhile lists its own items.
    if (!m_effects.isOpenFolder(*folder))
        co_return;
    if (records && m_effects.refillDestination() == destination)
        m_effects.refillList(urls, *records);
    else
        m_effects.insertIntoList(urls);
}

void ChangeEngine::markLike(const ChangeEffects::LikeMark& mark) {
    if (m_pendingLikes)
        m_pendingLikes->append(mark);
    else
        m_effects.markLike(mark);
}

// Keyed by the resolved, standardized folders the store itself works on, so two spellings of one
// pair (a link, a trailing slash, no destination and the default one) share one store: two stores
// over one record file could each hold deferred records the other's write would not know of.
std::shared_ptr<SelectionStore>
ChangeEngine::selectionStore(const QString& folder, const std::optional<QString>& destination) {
    // A store left to itself picks its own default folder, which need not be the model's.
    auto candidate = std::make_shared<SelectionStore>(
        folder, destination.value_or(m_effects.defaultDestination(paths::standardized(folder))));
    const QString key =
        candidate->sourceFolder() + QLatin1Char('|') + candidate->destinationFolder();
    const auto found = m_selectionStores.constFind(key);
    if (found != m_selectionStores.cend())
        return *found;
    m_selectionStores.insert(key, candidate);
    return candidate;
}

std::shared_ptr<SelectionStore> ChangeEngine::likeStore(const QString& folder) {
    const QString standardized = paths::standardized(folder);
    return selectionStore(standardized, m_effects.likeDestination(standardized));
}

// Every store is flushed, also after one fails; the first failure is the one reported.
QCoro::Task<Status> ChangeEngine::flushDeferredStores() {
    const QList<std::shared_ptr<SelectionStore>> stores = std::exchange(m_deferredStores, {});
    if (stores.isEmpty())
        co_return success();
    auto work = fileWork([stores]() -> Status {
        Status first = success();
        for (const std::shared_ptr<SelectionStore>& store : stores) {
            Status flushed = store->flush();
            if (!flushed && first)
                first = std::move(flushed);
        }
        return first;
    });
    co_return co_await work;
}
