#pragma once

#include <QIcon>
#include <QString>

// The themed icon standing for a symbol name the model uses; a generic one for names not known.
QIcon viewerIcon(const QString& symbol);
