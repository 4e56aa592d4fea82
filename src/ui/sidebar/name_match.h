#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// Whether a file name contains the typed text, ignoring case and diacritics ("cafe" finds
// "Café"). The text is taken literally: "*", "?" and "[" are characters like any other. Safe on
// any thread once made.
class NameMatch {
public:
    explicit NameMatch(const QString& text);

    // The name as the folder holds it; a name that is not valid UTF-8 never matches.
    bool matches(std::string_view name) const;

    // Decomposed, combining marks dropped, case folded.
    static QString fold(const QString& text);

private:
    QString m_folded;
    // The folded text in bytes when it is ASCII: plain ASCII names, most of a home folder, are
    // then compared without being decoded.
    std::optional<std::string> m_ascii;
};
