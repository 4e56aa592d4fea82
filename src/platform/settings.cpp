#include "platform/settings.h"

#include "platform/installed.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cmath>

namespace {

Installed<Settings> installed;

} // namespace

Settings::Settings(const QString& filePath, QObject* parent)
    : QObject(parent), m_settings(filePath, QSettings::IniFormat) {}

Settings::~Settings() {
    installed.leave(this);
}

QString Settings::defaultFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Morvane/Morvane.conf"));
}

Settings& Settings::current() {
    return installed.current("Settings were read before any were installed");
}

Settings* Settings::install(Settings* settings) {
    return installed.install(settings);
}

void Settings::registerDefault(const QString& key, const QVariant& value) {
    QMutexLocker lock(&m_mutex);
    m_defaults.insert(key, value);
}

bool Settings::contains(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return m_settings.contains(key);
}

QVariant Settings::value(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    if (m_settings.contains(key))
        return m_settings.value(key);
    return m_defaults.value(key);
}

std::optional<qint64> Settings::integer(const QString& key) const {
    const std::optional<double> n = number(key);
    if (!n || !std::isfinite(*n) || std::fabs(*n) >= 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(*n);
}

std::optional<double> Settings::number(const QString& key) const {
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> Settings::boolean(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("1"))
            return true;
        if (s == QLatin1String("false") || s == QLatin1String("0"))
            return false;
        return std::nullopt;
    }
    if (const std::optional<double> n = number(key))
        return *n != 0;
    return std::nullopt;
}

std::optional<QString> Settings::string(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

QJsonValue Settings::json(const QString& key) const {
    const std::optional<QString> text = string(key);
    if (!text)
        return QJsonValue(QJsonValue::Undefined);
    // Wrap so that scalars parse too.
    QJsonParseError error;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QStringLiteral("[%1]").arg(*text).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return doc.array().first();
}

void Settings::setValue(const QString& key, const QVariant& value) {
    {
        QMutexLocker lock(&m_mutex);
        m_settings.setValue(key, value);
    }
    emit changed(key);
}

void Settings::setJson(const QString& key, const QJsonValue& value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    setValue(key, QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2)));
}

void Settings::remove(const QString& key) {
    {
        QMutexLocker lock(&m_mutex);
        m_settings.remove(key);
    }
    emit changed(key);
}

void Settings::keepAside(const QString& key, const QString& asideKey) {
    {
        QMutexLocker lock(&m_mutex);
        if (!m_settings.contains(key))
            return;
        m_settings.setValue(asideKey, m_settings.value(key));
    }
    emit changed(asideKey);
}

void Settings::sync() {
    QMutexLocker lock(&m_mutex);
    m_settings.sync();
}

QStringList Settings::storedKeys() const {
    QMutexLocker lock(&m_mutex);
    return m_settings.allKeys();
}

QString Settings::filePath() const {
    return m_settings.fileName();
}
