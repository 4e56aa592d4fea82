#pragma once

#include <QLabel>

// A note in the secondary text colour that wraps onto further lines instead of widening its
// window.
inline QLabel* secondaryText(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}
