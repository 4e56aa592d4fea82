#pragma once

#include <QString>

// "m:ss" below an hour, "h:mm:ss" from one hour on; "0:00" for a time that is not finite.
QString formatTime(double seconds);
