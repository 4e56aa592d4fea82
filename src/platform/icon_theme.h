#pragma once

// Makes themed icons available everywhere: the desktop's theme first, "breeze" as the fallback,
// and the system icon folders searched even on platforms (offscreen) that name none.
void setUpIconTheme();
