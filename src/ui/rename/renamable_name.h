#pragma once

#include "ui/common/inline_rename_field.h"

#include <QWidget>

#include <optional>

class Coalescer;
class ElidedLabel;
class RenameState;

// How a RenamableName shows its name.
struct RenamableNameLook {
    bool bold = false;
    // Shown in place of the display name.
    std::optional<QString> title;
};

// The name of a file in a row: its display name on one line, cut in the middle, which becomes an
// InlineRenameField holding the full file name while the file is being renamed there.
class RenamableName : public QWidget {
    Q_OBJECT
public:
    using Look = RenamableNameLook;

    RenamableName(QString url, InlineRenameField::Finish finish, Look look = {},
                  QWidget* parent = nullptr);

    const QString& url() const { return m_url; }
    bool isRenaming() const { return m_field != nullptr; }
    void setRenaming(bool renaming);
    // The action an open field reports to; the newest one is used.
    void setFinish(InlineRenameField::Finish finish);
    // Renames while the state names this file in this place: the sidebar row, or none for a
    // field outside the sidebar.
    void follow(const RenameState& state, std::optional<QString> row);

    ElidedLabel* label() const { return m_label; }
    InlineRenameField* field() const { return m_field; }

private:
    void refresh();

    QString m_url;
    InlineRenameField::Finish m_finish;
    ElidedLabel* m_label;
    InlineRenameField* m_field = nullptr;
    const RenameState* m_state = nullptr;
    std::optional<QString> m_row;
    Coalescer* m_refresh = nullptr;
};
