#pragma once

// Makes themed icons available everywhere: the desktop's theme first, "breeze" (or "breeze-dark"
// under a dark palette) as the fallback, and the system icon folders searched even on platforms
// (offscreen) that name none.
void setUpIconTheme();
