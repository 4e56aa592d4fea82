#pragma once

#include "media/player.h"
#include "model/edit_state.h"
#include "platform/error.h"

#include <QObject>
#include <QPointer>

#include <functional>

// Makes what a player plays for an edit: it opens every file the edit uses, renders its
// soundtrack and gives the pieces and the soundtrack. The work runs off the main thread; a
// request made after another may end the earlier one's work, whose answer then never comes. An
// answer may come again for the same request, when the edit can play better than first given.
class EditRenderer {
public:
    using Done = std::function<void(Result<PlayerEdit>)>;

    virtual ~EditRenderer() = default;

    // The edit of the video at video; done runs on the main thread unless context is gone by
    // then.
    virtual void prepare(const QString& video, const EditState& edit, QPointer<QObject> context,
                         Done done) = 0;
};
