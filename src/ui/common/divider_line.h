#pragma once

#include <Qt>

class QFrame;
class QWidget;

// A hairline between two parts of a view, in the palette's Mid colour: a shade darker than the
// window in a dark palette, a soft grey in a light one. A plain frame line would take the text's
// colour, white in a dark palette and black in a light one.
QFrame* dividerLine(Qt::Orientation orientation, QWidget* parent = nullptr);
