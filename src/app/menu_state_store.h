#pragma once

#include "app/menu_state.h"

#include <QObject>
#include <QPointer>

class Coalescer;
class GalleryModel;

// Holds the menu state of the model. A burst of the model's change notices makes one new
// snapshot on a later turn of the event loop, and published() goes out only when it differs from
// the one held.
class MenuStateStore : public QObject {
    Q_OBJECT
public:
    // Takes the first snapshot at once.
    explicit MenuStateStore(GalleryModel& model, QObject* parent = nullptr);

    const MenuState& state() const { return m_state; }

signals:
    void published(const MenuState& state);

private:
    void update();

    QPointer<GalleryModel> m_model;
    MenuState m_state;
    Coalescer* m_update;
};
