#include "platform/natural_order.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace NaturalOrder {

namespace {

constexpr char16_t firstPrintable = 0x20;
constexpr char16_t lastPrintable = 0x7e;
constexpr int longestDigitRun = 250;

QCollator makeCollator() {
    // The C locale compares code points and ignores numeric mode.
    const QLocale locale;
    QCollator collator(locale.language() == QLocale::C ? QLocale(QLocale::English) : locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

QCollator& collator() {
    // QCollator is not thread-safe; each thread gets its own.
    thread_local QCollator instance = makeCollator();
    return instance;
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Rank of every printable ASCII character in the collator's order; equal ranks compare equal.
class ByteKeys {
public:
    ByteKeys() {
        QCollator c = makeCollator();
        std::vector<char16_t> chars;
        for (char16_t ch = firstPrintable; ch <= lastPrintable; ++ch)
            chars.push_back(ch);
        const auto single = [](char16_t ch) { return QString(QChar(ch)); };
        std::stable_sort(chars.begin(), chars.end(), [&](char16_t a, char16_t b) {
            return c.compare(single(a), single(b)) < 0;
        });
        unsigned char rank = 1;
        for (size_t i = 0; i < chars.size(); ++i) {
            if (i > 0 && c.compare(single(chars[i - 1]), single(chars[i])) != 0)
                ++rank;
            m_rank[chars[i]] = rank;
        }
        m_usable = digitsAreContiguous() && lettersStandAlone(c);
    }

    // The key, or nothing when the name needs the collator.
    std::optional<std::string> key(const QString& name) const {
        if (!m_usable)
            return std::nullopt;
        // Each character becomes one byte; a digit run adds two bytes before its digits.
        const qsizetype n = name.size();
        std::string key(static_cast<size_t>(3 * n), '\0');
        char* out = key.data();
        const char16_t* s = reinterpret_cast<const char16_t*>(name.utf16());
        for (qsizetype i = 0; i < n;) {
            const char16_t ch = s[i];
            if (ch < firstPrintable || ch > lastPrintable)
                return std::nullopt;
            if (!isDigit(ch)) {
                *out++ = static_cast<char>(m_rank[ch]);
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < n && isDigit(s[end]))
                ++end;
            // Leading zeros do not count; a run of zeros is the number 0.
            qsizetype first = i;
            while (first < end - 1 && s[first] == u'0')
                ++first;
            if (end - first > longestDigitRun)
                return std::nullopt;
            *out++ = static_cast<char>(m_rank[u'0']);
            *out++ = static_cast<char>(end - first);
            for (qsizetype d = first; d < end; ++d)
                *out++ = static_cast<char>(s[d]);
            i = end;
        }
        key.resize(static_cast<size_t>(out - key.data()));
        return key;
    }

private:
    // A digit run is keyed at the rank of '0'; no other character may fall between the digits.
    bool digitsAreContiguous() const {
        for (char16_t ch = firstPrintable; ch <= lastPrintable; ++ch) {
            if (!isDigit(ch) && m_rank[ch] >= m_rank[u'0'] && m_rank[ch] <= m_rank[u'9'])
                return false;
        }
        return true;
    }

    // Locales that sort letter pairs as one letter ("ch" in Czech, "aa" in Danish) need the
    // collator: sort all two-letter names both ways and compare.
    bool lettersStandAlone(QCollator& c) const {
        QStringList pairs;
        for (char16_t a = u'a'; a <= u'z'; ++a) {
            for (char16_t b = u'a'; b <= u'z'; ++b)
                pairs.append(QString(QChar(a)) + QChar(b));
        }
        std::stable_sort(pairs.begin(), pairs.end(),
                         [&](const QString& x, const QString& y) { return c.compare(x, y) < 0; });
        for (qsizetype i = 1; i < pairs.size(); ++i) {
            const std::string previous = rankedBytes(pairs[i - 1]);
            const std::string current = rankedBytes(pairs[i]);
            const int expected = c.compare(pairs[i - 1], pairs[i]);
            if ((previous < current) != (expected < 0) || (previous == current) != (expected == 0))
                return false;
        }
        return true;
    }

    std::string rankedBytes(const QString& letters) const {
        std::string bytes;
        for (QChar ch : letters)
            bytes.push_back(static_cast<char>(m_rank[ch.unicode()]));
        return bytes;
    }

    std::array<unsigned char, 128> m_rank{};
    bool m_usable = false;
};

const ByteKeys& byteKeys() {
    static const ByteKeys keys;
    return keys;
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

void sortByCollator(QStringList& names) {
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        keys.emplace_back(collator().sortKey(names[i]), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const auto& entry : keys)
        sorted.append(names[entry.second]);
    names = sorted;
}

} // namespace

int compare(const QString& a, const QString& b) {
    const auto keyA = byteKeys().key(a);
    const auto keyB = keyA ? byteKeys().key(b) : std::nullopt;
    if (keyA && keyB)
        return sign(keyA->compare(*keyB));
    return sign(collator().compare(a, b));
}

void sort(QStringList& names) {
    std::vector<std::string> keys;
    keys.reserve(names.size());
    for (const QString& name : names) {
        std::optional<std::string> key = byteKeys().key(name);
        if (!key) {
            sortByCollator(names);
            return;
        }
        keys.push_back(std::move(*key));
    }
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys[a] < keys[b]; });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const qsizetype i : order)
        sorted.append(names[i]);
    names = sorted;
}

} // namespace NaturalOrder
