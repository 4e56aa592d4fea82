#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The in-place rename being edited, observed directly by the rename fields. Each assignment sends
// willChange() first, also for an unchanged value.
class RenameState : public QObject {
    Q_OBJECT
public:
    explicit RenameState(QObject* parent = nullptr) : QObject(parent) {}

    // The file whose name is being edited; none while no rename field is shown.
    const std::optional<QString>& url() const { return m_url; }
    void setURL(std::optional<QString> url);
    // The field sits in a sidebar row; otherwise it floats over the viewer.
    bool inSidebar() const { return m_inSidebar; }
    void setInSidebar(bool inSidebar);
    // The sidebar row of the field: its section, "|" and the row's standardized path.
    const std::optional<QString>& row() const { return m_row; }
    void setRow(std::optional<QString> row);
    // The project whose name is being edited.
    const std::optional<QString>& project() const { return m_project; }
    void setProject(std::optional<QString> project);

signals:
    void willChange();

private:
    std::optional<QString> m_url;
    bool m_inSidebar = false;
    std::optional<QString> m_row;
    std::optional<QString> m_project;
};
