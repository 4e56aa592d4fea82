/*
 * Supplies default values for the playback settings and turns stored or current values into usable
 * seek steps and speed labels.
 */
#include "core/preference.h"

#include "platform/settings.h"

#include <QLocale>

#include <algorithm>

namespace Preference {

void registerDefaults(Settings& settings) {
    settings.registerDefault(arrowSeek, 10);
    settings.registerDefault(doubleClickSeek, 10);
    settings.registerDefault(preciseClips, false);
}

qint64 seekSeconds(const QString& key) {
    // A missing value, zero or a negative one becomes 1, so a seek always moves forward by its
    // step.
    return std::max<qint64>(Settings::current().integer(key).value_or(1), 1);
}

QString speedLabel(float speed) {
    const QLocale locale;
    QString text = locale.toString(static_cast<double>(speed), 'f', 2);
    const QString point = locale.decimalPoint();
    // Zeros are cut only after a decimal point: 1.50 becomes 1.5, and 2.00 loses its zeros and
    // then the point.
    if (text.contains(point)) {
        while (text.endsWith(locale.zeroDigit()))
            text.chop(locale.zeroDigit().size());
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text + QStringLiteral("\u00d7");
}

} // namespace Preference
