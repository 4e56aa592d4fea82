/*
 * A button's label: labelIn's answer, else the first label, else the title.
 */
#include "ui/commands/command.h"

QString Command::labelFor(const CommandState& state) const {
    if (labelIn)
        return labelIn(state);
    return labels.isEmpty() ? titleFor(state) : labels.first();
}
