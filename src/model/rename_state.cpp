/*
 * All four setters pass their member and the new value to publish rather than assigning directly,
 * so observers hear of each assignment.
 */
#include "model/rename_state.h"

#include "platform/published.h"

void RenameState::setURL(std::optional<QString> url) {
    publish(this, m_url, std::move(url));
}

void RenameState::setInSidebar(bool inSidebar) {
    publish(this, m_inSidebar, inSidebar);
}

void RenameState::setRow(std::optional<QString> row) {
    publish(this, m_row, std::move(row));
}

void RenameState::setProject(std::optional<QString> project) {
    publish(this, m_project, std::move(project));
}
