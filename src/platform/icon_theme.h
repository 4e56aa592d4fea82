#pragma once

// Makes the desktop's folder and file-type icons available everywhere (the application's own
// symbols need no theme): the desktop's theme first, "breeze" (or "breeze-dark"
// under a dark palette) as the fallback, and the system icon folders searched even on platforms
// (offscreen) that name none.
void setUpIconTheme();
