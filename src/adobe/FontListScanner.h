#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// Reads Creative Cloud's font list in one pass, without building a document: for every element named
// "font", in document order, the text of the first descendant element of each looked-up name, as the
// XPath ".//name" relative to that font finds it (its string value: all the text it holds, nested
// elements included), trimmed.
//
// The list comes from outside. The reader keeps one byte and the name per open element, and the text of
// the looked-up elements until their fonts are handed over, so its memory stays a small multiple of the
// document's whatever the nesting; every byte is looked at a bounded number of times, so fonts nested in
// fonts, or looked-up elements nested in one another, cost no more than a flat list.
//
// The document is read as the XML parser the program used before read it, so that every list reads as
// it did: UTF-16 and UTF-32 (by byte-order mark or by the first characters) and Latin-1 (when declared)
// are decoded, anything else is read as UTF-8; bytes that are not UTF-8 become U+FFFD; the document
// type declaration is skipped and only the predefined and numeric references expand (any other
// reference stays as written), so entity bombs and external entities do nothing; white space between
// tags is not text; a NUL ends the document. Start and end tags must match and at least one element
// must be present; anything else is an error with its description.
class FontListScanner {
public:
    enum Field { id, expiredAt, familyURL, familyName, fullName, variationName, installState, fieldCount };
    using Values = std::array<QString, fieldCount>;

    struct Result {
        std::optional<QString> error; // the parser's description when the document is not readable
        qint64 fontCount = 0;
    };

    // Calls `font` once per font element, in document order, with its seven values (empty when the font
    // holds no element of that name). On an error some fonts may have been handed over already: the
    // caller discards them.
    static Result scan(QByteArrayView document, const std::function<void(const Values&)>& font);
};
