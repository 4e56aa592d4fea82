#include "platform/natural_order.h"

#include <QCollator>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NaturalOrder {

namespace {

constexpr char16_t firstPrintable = 0x20;
constexpr char16_t lastPrintable = 0x7e;
constexpr qsizetype longestDigitRun = 250;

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

// File name bytes are unsigned.
char16_t unit(char c) {
    return static_cast<unsigned char>(c);
}

char16_t unit(char16_t c) {
    return c;
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Rank of every printable ASCII character in the collator's order, from 1; equal ranks compare
// equal, and the other characters have none.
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

    // Writes the key of `name` at `out`, which has room for three bytes a character, and returns
    // its end; nullptr when the name needs the collator.
    template <class Char> char* write(std::basic_string_view<Char> name, char* out) const {
        if (!m_usable)
            return nullptr;
        // Each character becomes one byte; a digit run adds two bytes before its digits.
        const size_t n = name.size();
        for (size_t i = 0; i < n;) {
            const char16_t ch = unit(name[i]);
            if (!isDigit(ch)) {
                const unsigned char rank = ch < m_rank.size() ? m_rank[ch] : 0;
                if (rank == 0)
                    return nullptr;
                *out++ = static_cast<char>(rank);
                ++i;
                continue;
            }
            *out++ = static_cast<char>(m_rank[u'0']);
            char* length = out++;
            // Leading zeros do not count; a run of zeros is the number 0.
            while (i + 1 < n && name[i] == '0' && isDigit(unit(name[i + 1])))
                ++i;
            const char* digits = out;
            for (; i < n && isDigit(unit(name[i])); ++i)
                *out++ = static_cast<char>(name[i]);
            if (out - digits > longestDigitRun)
                return nullptr;
            *length = static_cast<char>(out - digits);
        }
        return out;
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

std::u16string_view units(const QString& name) {
    return {reinterpret_cast<const char16_t*>(name.utf16()), static_cast<size_t>(name.size())};
}

std::optional<std::string> keyOf(const QString& name) {
    std::string key(3 * static_cast<size_t>(name.size()), '\0');
    const char* end = byteKeys().write(units(name), key.data());
    if (!end)
        return std::nullopt;
    key.resize(static_cast<size_t>(end - key.data()));
    return key;
}

// The byte keys of many names in one buffer, sorted through entries that hold each key's first 16
// bytes, so that most names are ordered without reading their keys. No key byte is zero, so the
// zero padding of a short head sorts it before its longer extensions, as bytewise order does.
class Keys {
public:
    Keys(size_t count, size_t totalLength)
        : m_bytes(std::make_unique_for_overwrite<char[]>(3 * totalLength)) {
        m_ends.reserve(count);
    }

    // False when the name needs the collator.
    template <class Char> bool add(std::basic_string_view<Char> name) {
        const size_t start = m_ends.empty() ? 0 : m_ends.back();
        const char* end = m_byteKeys.write(name, m_bytes.get() + start);
        if (!end)
            return false;
        m_ends.push_back(static_cast<size_t>(end - m_bytes.get()));
        m_hasLongKeys = m_hasLongKeys || m_ends.back() - start > headSize;
        return true;
    }

    // Positions of the names in key order; equal keys keep their order.
    std::vector<qsizetype> order() const {
        std::vector<Entry> entries(m_ends.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const std::string_view k = key(i);
            std::memcpy(entries[i].head.data(), k.data(), std::min(k.size(), headSize));
            entries[i].position = static_cast<quint32>(i);
        }
        sortByHeads(entries);
        if (m_hasLongKeys)
            sortLongKeys(entries);
        std::vector<qsizetype> positions;
        positions.reserve(entries.size());
        for (const Entry& entry : entries)
            positions.push_back(entry.position);
        return positions;
    }

private:
    static constexpr size_t headSize = 16;

    struct Entry {
        std::array<unsigned char, headSize> head{};
        quint32 position = 0;
    };

    using Counts = std::array<quint32, 256>;

    // Which head bytes are not the same in every entry.
    static std::array<bool, headSize> varyingBytes(std::span<const Entry> entries) {
        std::array<unsigned char, headSize> differences{};
        for (const Entry& entry : entries) {
            for (size_t byte = 0; byte < headSize; ++byte)
                differences[byte] |= entry.head[byte] ^ entries.front().head[byte];
        }
        std::array<bool, headSize> varying{};
        std::ranges::transform(differences, varying.begin(), [](auto d) { return d != 0; });
        return varying;
    }

    static Counts countByte(std::span<const Entry> entries, size_t byte) {
        Counts counts{};
        for (const Entry& entry : entries)
            ++counts[entry.head[byte]];
        return counts;
    }

    // A stable counting sort of `from` into `to` by one head byte.
    static void sortByByte(std::span<const Entry> from, std::span<Entry> to, size_t byte,
                           Counts starts) {
        std::exclusive_scan(starts.begin(), starts.end(), starts.begin(), quint32{0});
        for (const Entry& entry : from)
            to[starts[entry.head[byte]]++] = entry;
    }

    // Sorts `run` by its head bytes after `byte`, last byte first, using `spare` of the same size;
    // a byte that is the same in every head of the run is skipped.
    static void sortLastByteFirst(std::span<Entry> run, std::span<Entry> spare, size_t byte) {
        const std::array<bool, headSize> varying = varyingBytes(run);
        std::span<Entry> in = run;
        std::span<Entry> out = spare;
        for (size_t last = headSize; last-- > byte + 1;) {
            if (varying[last]) {
                sortByByte(in, out, last, countByte(in, last));
                std::swap(in, out);
            }
        }
        if (in.data() != run.data())
            std::ranges::copy(in, run.begin());
    }

    // A sort by comparisons mispredicts a branch at about every other step on names in listing
    // order; counting sorts on one byte at a time have no such branch, and are stable, so equal
    // heads keep their order. One split by the first byte that differs comes first, so that each
    // part skips the bytes that differ only between parts: IMG_1.jpg to IMG_9999.jpg differ in
    // all their last bytes, but those with four digits only in the digits.
    static void sortByHeads(std::vector<Entry>& entries) {
        if (entries.empty())
            return;
        const std::array<bool, headSize> varying = varyingBytes(entries);
        const auto first = std::ranges::find(varying, true);
        if (first == varying.end())
            return;
        const size_t byte = static_cast<size_t>(first - varying.begin());
        const Counts counts = countByte(entries, byte);
        std::vector<Entry> spare(entries.size());
        sortByByte(entries, spare, byte, counts);
        size_t start = 0;
        for (const quint32 count : counts) {
            if (count > 1)
                sortLastByteFirst(std::span(spare).subspan(start, count),
                                  std::span(entries).subspan(start, count), byte);
            start += count;
        }
        entries.swap(spare);
    }

    // Keys that share their head and go on are told apart by the rest.
    void sortLongKeys(std::vector<Entry>& entries) const {
        for (auto run = entries.begin(); run != entries.end();) {
            const auto end = std::find_if(
                run, entries.end(), [&run](const Entry& entry) { return entry.head != run->head; });
            if (end - run > 1) {
                std::stable_sort(run, end, [this](const Entry& a, const Entry& b) {
                    return key(a.position) < key(b.position);
                });
            }
            run = end;
        }
    }

    std::string_view key(size_t i) const {
        const size_t start = i == 0 ? 0 : m_ends[i - 1];
        return {m_bytes.get() + start, m_ends[i] - start};
    }

    const ByteKeys& m_byteKeys = byteKeys();
    std::unique_ptr<char[]> m_bytes;
    std::vector<size_t> m_ends;
    bool m_hasLongKeys = false;
};

int sign(int value) {
    return (value > 0) - (value < 0);
}

std::vector<qsizetype> orderByCollator(const QStringList& names) {
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        keys.emplace_back(collator().sortKey(names[i]), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    std::vector<qsizetype> positions;
    positions.reserve(keys.size());
    for (const auto& entry : keys)
        positions.push_back(entry.second);
    return positions;
}

std::vector<qsizetype> orderOf(const QStringList& names) {
    size_t totalLength = 0;
    for (const QString& name : names)
        totalLength += static_cast<size_t>(name.size());
    Keys keys(static_cast<size_t>(names.size()), totalLength);
    for (const QString& name : names) {
        if (!keys.add(units(name)))
            return orderByCollator(names);
    }
    return keys.order();
}

} // namespace

int compare(const QString& a, const QString& b) {
    const auto keyA = keyOf(a);
    const auto keyB = keyA ? keyOf(b) : std::nullopt;
    if (keyA && keyB)
        return sign(keyA->compare(*keyB));
    return sign(collator().compare(a, b));
}

void sort(QStringList& names) {
    QStringList sorted;
    sorted.reserve(names.size());
    for (const qsizetype i : orderOf(names))
        sorted.append(names[i]);
    names = sorted;
}

std::vector<qsizetype> order(std::span<const std::string_view> names) {
    size_t totalLength = 0;
    for (const std::string_view name : names)
        totalLength += name.size();
    Keys keys(names.size(), totalLength);
    for (const std::string_view name : names) {
        if (!keys.add(name)) {
            QStringList decoded;
            decoded.reserve(std::ssize(names));
            for (const std::string_view each : names)
                decoded.append(QFile::decodeName(QByteArray(each.data(), std::ssize(each))));
            return orderByCollator(decoded);
        }
    }
    return keys.order();
}

} // namespace NaturalOrder
