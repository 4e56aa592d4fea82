// Moving through the browsing list and the folders: steps, the parent folder, the folder
// history of this run, the open panel and the recent folders.
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "model/view_state.h"

#include "model/dialogs.h"
#include "platform/beep.h"
#include "platform/paths.h"
#include "platform/settings.h"

#include <QJsonArray>
#include <QPointer>

#include <algorithm>

namespace {

constexpr qsizetype historyLimit = 20;
constexpr qsizetype recentLimit = 8;

const QString recentFoldersKey = QStringLiteral("recentFolders");

QStringList withoutFolder(QStringList folders, const QString& folder) {
    const QString standardized = paths::standardized(folder);
    folders.removeIf(
        [&](const QString& entry) { return paths::standardized(entry) == standardized; });
    return folders;
}

} // namespace

// The newest entries stay; the trimmed list is written once more, as a second assignment.
void Browsing::setBackHistory(QStringList folders) {
    publish(this, m_backHistory, std::move(folders));
    if (m_backHistory.size() > historyLimit)
        setBackHistory(m_backHistory.mid(m_backHistory.size() - historyLimit));
}

void Browsing::setForwardHistory(QStringList folders) {
    publish(this, m_forwardHistory, std::move(folders));
    if (m_forwardHistory.size() > historyLimit)
        setForwardHistory(m_forwardHistory.mid(m_forwardHistory.size() - historyLimit));
}

void Browsing::navigate(int offset) {
    if (m_isScanning || !m_currentURL)
        return;
    const BrowsingList& browsing = list();
    const auto found = browsing.index.constFind(*m_currentURL);
    if (found != browsing.index.cend()) {
        const qsizetype target = qsizetype(*found) + offset;
        if (target >= 0 && target < browsing.visible.size()) {
            show(browsing.visible[target]);
            return;
        }
    }
    Beep::play();
}

void Browsing::showItem(const QString& url) {
    if (!m_imageSet.contains(url)) {
        open(url, HistoryStep::newStep);
        return;
    }
    if (m_onlySelected && !model().likes().selectedNames().contains(paths::lastComponent(url)))
        setOnlySelected(false);
    if (m_currentURL != url)
        show(url);
}

std::optional<QString> Browsing::parentFolder() const {
    if (!m_folder || *m_folder == QLatin1String("/"))
        return std::nullopt;
    return paths::parent(*m_folder);
}

void Browsing::goUp() {
    if (const std::optional<QString> parent = parentFolder())
        open(*parent, HistoryStep::newStep);
}

void Browsing::goBack(const std::optional<QString>& target) {
    travel(target, true);
}

void Browsing::goForward(const std::optional<QString>& target) {
    travel(target, false);
}

// Lands on the last occurrence of the target in the list travelled, else on its last entry. The
// other list receives the open folder and then the entries skipped over, nearest first, so that
// travelling back the other way returns first to the folder visited right after the chosen one.
void Browsing::travel(const std::optional<QString>& target, bool back) {
    const QStringList& from = back ? m_backHistory : m_forwardHistory;
    const QStringList& to = back ? m_forwardHistory : m_backHistory;
    const auto setFrom = [this, back](QStringList folders) {
        back ? setBackHistory(std::move(folders)) : setForwardHistory(std::move(folders));
    };
    const auto setTo = [this, back](QStringList folders) {
        back ? setForwardHistory(std::move(folders)) : setBackHistory(std::move(folders));
    };
    if (from.isEmpty())
        return;
    const qsizetype found = target ? from.lastIndexOf(*target) : -1;
    const qsizetype chosen = found >= 0 ? found : from.size() - 1;
    const QString destination = from[chosen];
    QStringList skipped = from.mid(chosen + 1);
    std::reverse(skipped.begin(), skipped.end());

    setFrom(from.first(chosen));
    if (m_folder)
        setTo(to + QStringList{*m_folder});
    setTo(to + skipped);
    open(destination, HistoryStep::travel);
}

void Browsing::chooseFile() {
    Dialogs* panels = model().view().dialogs();
    if (!panels)
        return;
    Dialogs::OpenPanel panel;
    panel.message = tr("Choose one photo; the rest of its folder opens with it.");
    panel.chooseFiles = true;
    panel.chooseFolders = true;
    panel.multiple = false;
    // Videos cannot be picked here.
    panel.photos = true;
    panel.videos = false;
    panel.audio = false;
    panel.startFolder = m_folder.value_or(QString());
    QPointer<GalleryModel> model(&this->model());
    panels->open(panel, [model](const QStringList& chosen) {
        if (model && !chosen.isEmpty())
            model->browsing().open(chosen.first(), HistoryStep::newStep);
    });
}

void Browsing::remember(const QString& folder) {
    QStringList recents = withoutFolder(m_recentFolders, folder);
    recents.prepend(folder);
    setRecentFolders(recents.first(std::min(recents.size(), recentLimit)));
    saveRecents();
}

void Browsing::forgetRecent(const QString& folder) {
    setRecentFolders(withoutFolder(m_recentFolders, folder));
    saveRecents();
}

void Browsing::clearRecents() {
    QStringList recents = m_recentFolders;
    recents.removeIf([this](const QString& entry) { return entry != m_folder; });
    setRecentFolders(recents);
    saveRecents();
}

// Rewritten whole, also dropping the missing entries that the start left in the stored list.
void Browsing::saveRecents() {
    Settings::current().setJson(recentFoldersKey, QJsonArray::fromStringList(m_recentFolders));
}
