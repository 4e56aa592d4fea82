#include "app/menu_bar.h"

#include "app/menu_state_store.h"
#include "ui/window/main_window.h"
#include "ui/window/settings_window.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>

MenuBar::MenuBar(GalleryModel& model, MenuStateStore& store, MainWindow& window, QObject* parent)
    : QObject(parent), m_model(model), m_window(window) {
    buildFile();
    buildEdit();
    buildView();
    buildGo();
    buildPhoto();
    buildVideo();
    buildHelp();
    // Everything starts from the snapshot of nothing, so the first snapshot sets every item.
    apply(store.state());
    connect(&store, &MenuStateStore::published, this, &MenuBar::apply);
}

MenuBar::~MenuBar() = default;

QList<QAction*> MenuBar::actions() const {
    return m_order;
}

QAction* MenuBar::add(QMenu* menu, const QString& name, const QString& title,
                      const QList<QKeySequence>& keys, std::function<void()> run) {
    QAction* action = menu->addAction(title);
    action->setObjectName(name);
    action->setShortcuts(keys);
    connect(action, &QAction::triggered, this, std::move(run));
    m_actions.insert(name, action);
    m_order.append(action);
    return action;
}

void MenuBar::set(const QString& name, const QString& title, bool enabled) {
    QAction* action = m_actions.value(name);
    if (action->text() != title)
        action->setText(title);
    action->setEnabled(enabled);
}

void MenuBar::set(const QString& name, bool enabled) {
    m_actions.value(name)->setEnabled(enabled);
}

void MenuBar::setKeys(const QString& name, const QList<QKeySequence>& keys) {
    QAction* action = m_actions.value(name);
    if (action->shortcuts() != keys)
        action->setShortcuts(keys);
}

void MenuBar::apply(const MenuState& state) {
    applyFile(state);
    applyEdit(state);
    applyView(state);
    applyGo(state);
    applyPhoto(state);
    m_shown = state;
}

void MenuBar::showAbout() {
    auto* box = new QMessageBox(&m_window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setWindowTitle(tr("About Morvane"));
    box->setIconPixmap(QApplication::windowIcon().pixmap(64));
    box->setTextFormat(Qt::RichText);
    box->setText(
        QStringLiteral("<h3>Morvane</h3><p>%1</p>").arg(tr("Version %1").arg(MORVANE_VERSION)));
    // The credits in small type of the secondary text colour.
    const QString credits =
        tr("Go through your photos and keep the ones you like.\nLocal and offline.")
            .toHtmlEscaped();
    box->setInformativeText(QStringLiteral("<small style=\"color: %1\">%2</small>")
                                .arg(box->palette().color(QPalette::PlaceholderText).name(),
                                     QString(credits).replace(QLatin1Char('\n'), "<br>")));
    box->open();
}

void MenuBar::showSettings() {
    if (!m_settings) {
        m_settings = new SettingsWindow(&m_window);
        m_settings->adjustSize();
        m_settings->move(m_window.geometry().center() - m_settings->rect().center());
    }
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

// Closing the window does what quitting does (the frame is saved on close), then the event loop
// ends also when another window of the application is still open.
void MenuBar::quit() {
    if (m_window.close())
        QCoreApplication::quit();
}
