/*
 * Searches a name for the typed text, both folded the same way. The text is folded once in the
 * constructor; matches() then compares bytes for an ASCII name and decodes and folds any other.
 * Nothing changes after construction, so threads can share one object.
 */
#include "ui/sidebar/name_match.h"

#include "platform/paths.h"

#include <algorithm>
#include <array>

namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

bool isAscii(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 0x80; });
}

char lowerAscii(char ch) {
    return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch;
}

// The needle is lowercase ASCII already.
bool containsAscii(std::string_view name, std::string_view needle) {
    // A buffer on the stack spares an allocation per name; a name over 256 bytes counts as no
    // match.
    std::array<char, 256> lowered;
    if (name.size() > lowered.size())
        return false;
    std::transform(name.begin(), name.end(), lowered.begin(), lowerAscii);
    return std::string_view(lowered.data(), name.size()).find(needle) != std::string_view::npos;
}

} // namespace

NameMatch::NameMatch(const QString& text) : m_folded(fold(text)) {
    if (isAscii(m_folded))
        m_ascii = m_folded.toStdString();
}

bool NameMatch::matches(std::string_view name) const {
    // Typed "é" folds to "e" and is compared here. Text that is not ASCII even when folded cannot
    // occur in an ASCII name.
    if (isAscii(name))
        return m_ascii && containsAscii(name, *m_ascii);
    const std::optional<QString> text = paths::fromNative(QByteArrayView(name));
    return text && fold(*text).contains(m_folded);
}

QString NameMatch::fold(const QString& text) {
    // Splits "é" into "e" and a combining accent, which the loop drops.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar unit = decomposed.at(i);
        // Marks beyond U+FFFF take two units and must be judged as one code point; a lone
        // surrogate is handled as a single unit.
        const bool pair = unit.isHighSurrogate() && i + 1 < decomposed.size() &&
                          decomposed.at(i + 1).isLowSurrogate();
        const char32_t code =
            pair ? QChar::surrogateToUcs4(unit, decomposed.at(i + 1)) : unit.unicode();
        if (!QChar::isMark(code))
            kept.append(QStringView(decomposed).mid(i, pair ? 2 : 1));
        if (pair)
            ++i;
    }
    return kept.toCaseFolded();
}
