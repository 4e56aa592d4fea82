#pragma once

class QObject;

// The parent of main-thread objects that must end with the application: made on first use, and
// `end` runs as the application goes (a Qt post routine), after the last event turn. `end` takes
// the parent out of `parent` before it acts. Null off the main thread, or once the application
// is closing down.
QObject* parentEndingWithApp(QObject*& parent, void (*end)());
