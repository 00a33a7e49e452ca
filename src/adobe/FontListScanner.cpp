/*
 * Streams an XML font list without building a tree and hands the looked-up child texts of every
 * <font> element to a callback. scan() first turns the bytes into UTF-8 through utf8Document, then
 * Scanner walks them once. open() and close() keep a stack of open element names, record which
 * open fonts still wait for which field, and collect matched text into one buffer. When the
 * outermost font closes, handOver() turns the pending fonts into Values in document order and lets
 * their text go. A syntax error is thrown as Malformed and becomes the result's error text.
 */
#include "adobe/FontListScanner.h"

#include "platform/Text.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A field's position here is the index its value takes in Values, so the order has to agree with
// the field constants, such as FontListScanner::id, that callers index Values with.
constexpr std::array<std::string_view, FontListScanner::fieldCount> kFieldNames
    = { "id", "expiredAt", "familyURL", "familyName", "fullName", "variationName", "installState" };
constexpr std::string_view kFontElement = "font";

// The descriptions the reader's errors carry, in the words of the parser the program used before.
constexpr auto kBadPI = "Error parsing document declaration/processing instruction";
constexpr auto kBadComment = "Error parsing comment";
constexpr auto kBadCData = "Error parsing CDATA section";
constexpr auto kBadDoctype = "Error parsing document type declaration";
constexpr auto kBadStartElement = "Error parsing start element tag";
constexpr auto kBadAttribute = "Error parsing element attribute";
constexpr auto kBadEndElement = "Error parsing end element tag";
constexpr auto kMismatch = "Start-end tags mismatch";
constexpr auto kUnrecognizedTag = "Unrecognized tag";
constexpr auto kNoDocumentElement = "No document element found";

// Thrown anywhere inside Scanner and caught only in scan(), which turns the description into the
// result's error text. It points at one of the static strings above.
struct Malformed {
    const char* description;
};

// Character classes, one table lookup a byte. Names as that parser took them: any byte above ASCII
// counts as a letter.
enum CharClass : quint8 { space = 1, nameStart = 2, nameChar = 4 };
// Built at compile time. For example, 'a' gets nameStart|nameChar = 6, '5' gets nameChar = 4 and
// '\t' gets space = 1. A byte such as 0xC3 gets 6, so a multibyte UTF-8 name passes one byte at a
// time.
constexpr std::array<quint8, 256> kClasses = [] {
    std::array<quint8, 256> classes {};
    for (int c = 0; c < 256; ++c) {
        const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
        const bool name = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        const bool white = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        classes[static_cast<size_t>(c)]
            = static_cast<quint8>((white ? space : 0) | (start ? nameStart : 0) | (name ? nameChar : 0));
    }
    return classes;
}();

bool isSpace(char c)
{
    return kClasses[static_cast<unsigned char>(c)] & space;
}

bool isNameStart(char c)
{
    return kClasses[static_cast<unsigned char>(c)] & nameStart;
}

bool isNameChar(char c)
{
    return kClasses[static_cast<unsigned char>(c)] & nameChar;
}

// A linear search over kFieldNames. Any other element name gives -1, and open() then treats the
// element as plain, or as a font when it is "font".
int fieldOf(std::string_view name)
{
    for (int field = 0; field < FontListScanner::fieldCount; ++field) {
        if (kFieldNames[static_cast<size_t>(field)] == name)
            return field;
    }
    return -1;
}

// A character reference written as that parser wrote it: any value, unchecked, in one to four bytes.
void appendCodePoint(std::string& out, quint32 c)
{
    // Uses the UTF-8 bit layout. For example, &#xE9; (0xE9, below 0x800) becomes 0xC0|3 = 0xC3
    // followed by 0x80|0x29 = 0xA9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(static_cast<unsigned char>(0xF0 | (c >> 18)));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The document as UTF-8, detected as that parser detected it; cut at the first NUL.
QByteArrayView utf8Document(QByteArrayView bytes, QByteArray& storage)
{
    // Past the end this yields 0x100, a value no byte can equal.
    const auto at = [&bytes](qsizetype i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100; };
    std::optional<QStringConverter::Encoding> encoding;
    qsizetype skip = 0;
    // A document shorter than four bytes skips detection and is taken as UTF-8 as it stands.
    if (bytes.size() >= 4) {
        const int d0 = at(0), d1 = at(1), d2 = at(2), d3 = at(3);
        // The first bytes choose the encoding, either from a byte order mark or from the zero
        // bytes around '<' (0x3C). UTF-32 is tested first because FF FE 00 00 also begins with the
        // UTF-16LE mark FF FE.
        if ((d0 == 0 && d1 == 0 && d2 == 0xFE && d3 == 0xFF) || (d0 == 0 && d1 == 0 && d2 == 0 && d3 == 0x3C))
            encoding = QStringConverter::Utf32BE;
        else if ((d0 == 0xFF && d1 == 0xFE && d2 == 0 && d3 == 0) || (d0 == 0x3C && d1 == 0 && d2 == 0 && d3 == 0))
            encoding = QStringConverter::Utf32LE;
        else if ((d0 == 0xFE && d1 == 0xFF) || (d0 == 0 && d1 == 0x3C))
            encoding = QStringConverter::Utf16BE;
        else if ((d0 == 0xFF && d1 == 0xFE) || (d0 == 0x3C && d1 == 0))
            encoding = QStringConverter::Utf16LE;
        else if (d0 == 0xEF && d1 == 0xBB && d2 == 0xBF)
            skip = 3;
        else if (bytes.startsWith("<?xml") && bytes.size() >= 6 && isSpace(bytes[5])) {
            // The declared encoding; only Latin-1 is honoured, as before.
            for (qsizetype i = 6; i + 1 < bytes.size() && bytes[i] != '?'; ++i) {
                // Scans the declaration, up to its '?', for the first "en". If that is not
                // "encoding", or any later step fails, the search stops and the document stays
                // UTF-8.
                if (bytes[i] != 'e' || bytes[i + 1] != 'n')
                    continue;
                qsizetype offset = i;
                if (!bytes.sliced(offset).startsWith("encoding"))
                    break;
                offset += 8;
                while (offset < bytes.size() && isSpace(bytes[offset]))
                    ++offset;
                if (offset >= bytes.size() || bytes[offset] != '=')
                    break;
                ++offset;
                while (offset < bytes.size() && isSpace(bytes[offset]))
                    ++offset;
                // The quote is whichever of '"' or '\'' opens the value; anything else fails the
                // next test.
                const char quote = offset < bytes.size() && bytes[offset] == '"' ? '"' : '\'';
                if (offset >= bytes.size() || bytes[offset] != quote)
                    break;
                const qsizetype start = ++offset;
                // The name runs over name characters only. encoding="latin1" gives latin1, but a
                // space inside the quotes stops at the space and fails the closing-quote test.
                while (offset < bytes.size() && isNameChar(bytes[offset]))
                    ++offset;
                if (offset >= bytes.size() || bytes[offset] != quote)
                    break;
                const QByteArrayView name = bytes.sliced(start, offset - start);
                // Only these two names, in any case, switch to Latin-1. "UTF-8" or any other name
                // leaves the bytes as they are.
                if (name.compare("iso-8859-1", Qt::CaseInsensitive) == 0
                    || name.compare("latin1", Qt::CaseInsensitive) == 0)
                    encoding = QStringConverter::Latin1;
                break;
            }
        }
    }
    // A UTF-8 mark's three bytes are skipped. With a detected encoding, the whole input is decoded
    // and re-encoded into storage, which the caller must keep alive while the returned view is
    // used.
    QByteArrayView document = bytes.sliced(skip);
    if (encoding) {
        QStringDecoder decoder(*encoding);
        storage = QString(decoder(bytes)).toUtf8();
        document = storage;
    }
    // Everything from the first NUL byte on is dropped. UTF-16 or UTF-32 input gets here already
    // decoded, so its zero padding bytes are gone and only an encoded U+0000 cuts it.
    if (const void* nul = std::memchr(document.data(), 0, static_cast<size_t>(document.size())))
        document.truncate(static_cast<const char*>(nul) - document.data());
    return document;
}

// Makes one pass over the UTF-8 view: run() sends '<' to tag() and everything else to text(). The
// element stack lives in m_names, m_nameLengths and m_elementKinds. The font bookkeeping lives in
// m_pending, m_openFonts, m_waitingFrom and the match vectors.
class Scanner {
public:
    Scanner(QByteArrayView document, const std::function<void(const FontListScanner::Values&)>& font)
        : m_p(document.data())
        , m_end(document.data() + document.size())
        , m_font(font)
    {
        // Every field starts out waiting from stack position 0, so the first looked-up element
        // under any open font matches every open font.
        m_waitingFrom.fill(0);
    }

    qint64 run()
    {
        while (m_p < m_end) {
            if (*m_p == '<') {
                ++m_p;
                tag();
            } else {
                text();
            }
        }
        // Input that ends with elements still open counts as a tag mismatch. A document of only
        // text, comments or instructions has no element at all and fails.
        if (!m_elementKinds.empty())
            throw Malformed { kMismatch };
        if (!m_hadElement)
            throw Malformed { kNoDocumentElement };
        // Fonts are counted as they are handed over, which happens when the outermost open font
        // closes. Having passed the check above, a document has handed every font over by this
        // point.
        return m_fontCount;
    }

private:
    // What an open element is to the lookups.
    enum Kind : quint8 { plain = 0, fontElement = 1, openMatch = 2 };
    using Lookups = std::array<qint32, FontListScanner::fieldCount>;
    // Marks a field that no element matched for a font; handOver() gives such a field an empty
    // string.
    static constexpr qint32 kNoMatch = -1;
    // A looked-up element's text: a range of m_text, its end known when the element closes.
    struct Match {
        // These are offsets in m_text. Both start at the buffer's current end when the element
        // opens, and `end` is set when the element closes. A looked-up element nested in another
        // therefore lies inside the outer one's range, so the outer match includes its text.
        size_t start = 0;
        size_t end = 0;
    };

    // Looks ahead without moving. Past the end it gives '\0', which none of the callers' tests
    // accept.
    char peek(qsizetype ahead = 0) const { return m_p + ahead < m_end ? m_p[ahead] : '\0'; }

    // Checked against m_end, so near the end of the input it is false instead of reading past it.
    bool startsWith(std::string_view text) const
    {
        return static_cast<size_t>(m_end - m_p) >= text.size() && std::memcmp(m_p, text.data(), text.size()) == 0;
    }

    // Moves past the next `text`; false, staying put, when there is none.
    bool skipPast(std::string_view text)
    {
        // Searches the whole rest of the input, so an unclosed comment costs one scan to the end
        // and then fails.
        const std::string_view rest(m_p, static_cast<size_t>(m_end - m_p));
        const size_t found = rest.find(text);
        if (found == std::string_view::npos)
            return false;
        m_p += found + text.size();
        return true;
    }

    // Takes name characters from the current position and may return an empty view. Callers check
    // the first character themselves where it matters.
    std::string_view name()
    {
        const char* start = m_p;
        while (m_p < m_end && isNameChar(*m_p))
            ++m_p;
        return { start, static_cast<size_t>(m_p - start) };
    }

    void skipSpace()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }

    // Called just past '<'; the next character picks the construct. A '<' at the very end, or one
    // followed by anything else, such as a space, is an unrecognized tag.
    void tag()
    {
        const char c = peek();
        if (m_p < m_end && isNameStart(c))
            startTag();
        else if (c == '/')
            endTag();
        else if (c == '?')
            processingInstruction();
        else if (c == '!')
            exclamation();
        else
            throw Malformed { kUnrecognizedTag };
    }

    // The name is followed either by the end of the tag at once or by white space before each
    // attribute. "<a>", "<a/>" and "<a x='1'>" pass, while "<a x='1'y='2'>" fails in attribute().
    void startTag()
    {
        const std::string_view element = name();
        // A name running to the end of the input leaves no room for '>'.
        if (m_p == m_end)
            throw Malformed { kBadStartElement };
        if (endOfStartTag(element))
            return;
        if (!isSpace(*m_p))
            throw Malformed { kBadStartElement };
        for (;;) {
            skipSpace();
            if (m_p == m_end)
                throw Malformed { kBadStartElement };
            if (isNameStart(*m_p))
                attribute();
            else if (endOfStartTag(element))
                return;
            else
                throw Malformed { kBadStartElement };
        }
    }

    // At ">" or "/>": opens the element, and closes it again for "/>"; false anywhere else.
    bool endOfStartTag(std::string_view element)
    {
        // Callers reach this only with m_p inside the input, so *m_p is readable.
        if (*m_p == '>') {
            ++m_p;
            open(element);
            return true;
        }
        if (*m_p != '/')
            return false;
        // The '/' must be followed at once by '>', so "<a/ >" is malformed.
        if (peek(1) != '>')
            throw Malformed { kBadStartElement };
        m_p += 2;
        // An empty element still opens and closes. An <id/> inside a font is therefore a match
        // with empty text and uses up that font's id field.
        open(element);
        close();
        return true;
    }

    // Attributes are read past, never used.
    void attribute()
    {
        // Reads a name, optional space, '=', optional space and a quoted value. The value is
        // skipped unread, even a '<' or '&' inside it.
        name();
        skipSpace();
        if (peek() != '=')
            throw Malformed { kBadAttribute };
        ++m_p;
        skipSpace();
        const char quote = peek();
        if (quote != '"' && quote != '\'')
            throw Malformed { kBadAttribute };
        skipQuoted(kBadAttribute);
        // An attribute followed directly by another attribute's name, with no space between, is
        // refused.
        if (m_p < m_end && isNameStart(*m_p))
            throw Malformed { kBadAttribute };
    }

    void endTag()
    {
        // Called at '/'. The written name has to equal the innermost open name, read from the end
        // of m_names by its stored length. With <font><id> open, "</font>" is a mismatch.
        ++m_p;
        if (m_elementKinds.empty())
            throw Malformed { kMismatch };
        const size_t length = m_nameLengths.back();
        const std::string_view expected(m_names.data() + m_names.size() - length, length);
        const std::string_view written = name();
        if (written != expected)
            throw Malformed { kMismatch };
        close();
        // Space is allowed between the name and '>', as in "</id >", but nothing else is.
        skipSpace();
        if (peek() != '>')
            throw Malformed { kBadEndElement };
        ++m_p;
    }

    // This also covers the "<?xml ...?>" declaration. It needs a name right after "<?" and then
    // skips to the first "?>", whatever lies between.
    void processingInstruction()
    {
        ++m_p;
        if (!isNameStart(peek()))
            throw Malformed { kBadPI };
        name();
        if (!skipPast("?>"))
            throw Malformed { kBadPI };
    }

    // Called at '!'. "--" opens a comment, a lone '-' is a bad comment, '[' has to begin
    // "[CDATA[", and "DOCTYPE" is accepted only while no element is open.
    void exclamation()
    {
        ++m_p;
        if (startsWith("--")) {
            m_p += 2;
            if (!skipPast("-->"))
                throw Malformed { kBadComment };
        } else if (peek() == '-') {
            throw Malformed { kBadComment };
        } else if (peek() == '[') {
            if (!startsWith("[CDATA["))
                throw Malformed { kBadCData };
            m_p += 7;
            const char* start = m_p;
            if (!skipPast("]]>"))
                throw Malformed { kBadCData };
            // CDATA text counts only inside a looked-up element, and it is taken raw: '&' and '<'
            // in it are neither references nor tags.
            if (!m_openMatches.empty())
                appendCData(start, m_p - 3);
        } else if (startsWith("DOCTYPE")) {
            if (!m_elementKinds.empty())
                throw Malformed { kBadDoctype };
            m_p += 7;
            doctype();
        } else {
            throw Malformed { kUnrecognizedTag };
        }
    }

    // The document type declaration is read past, never used: nothing it declares is expanded.
    void doctype()
    {
        // `depth` counts the "<!" declarations open inside the internal subset. For "<!DOCTYPE r
        // [<!ELEMENT r ANY>]>", the '>' after ANY takes depth from 1 to 0, and the final '>' ends
        // the DOCTYPE.
        size_t depth = 0;
        while (m_p < m_end) {
            const char c = *m_p;
            // A "<!-" is left to doctypePrimitive as a comment, and a "<![" section is skipped
            // whole.
            if (c == '<' && peek(1) == '!' && peek(2) != '-') {
                if (peek(2) == '[') {
                    ignoredSection();
                } else {
                    m_p += 2;
                    ++depth;
                }
            } else if (c == '<' || c == '"' || c == '\'') {
                // Quoted strings are skipped whole, so a '>' inside a literal ends nothing. Any
                // other '<' has to start a comment or a processing instruction, or the DOCTYPE is
                // malformed.
                doctypePrimitive();
            } else if (c == '>') {
                ++m_p;
                if (leaveLevel(depth))
                    return;
            } else {
                ++m_p;
            }
        }
        // Reaching the end of the input inside the DOCTYPE fails.
        throw Malformed { kBadDoctype };
    }

    // At a quote: moves past the matching one.
    void skipQuoted(const char* error)
    {
        // Searches for the first matching quote, with no escapes. When none remains, it fails with
        // the caller's error.
        const char quote = *m_p++;
        const void* close = std::memchr(m_p, quote, static_cast<size_t>(m_end - m_p));
        if (!close)
            throw Malformed { error };
        m_p = static_cast<const char*>(close) + 1;
    }

    // True when the level left was the outermost.
    static bool leaveLevel(size_t& depth)
    {
        if (depth == 0)
            return true;
        --depth;
        return false;
    }

    void doctypePrimitive()
    {
        const char c = *m_p;
        if (c == '"' || c == '\'') {
            skipQuoted(kBadDoctype);
        } else if (startsWith("<?")) {
            m_p += 2;
            if (!skipPast("?>"))
                throw Malformed { kBadDoctype };
        } else if (startsWith("<!--")) {
            m_p += 4;
            if (!skipPast("-->"))
                throw Malformed { kBadDoctype };
        } else {
            throw Malformed { kBadDoctype };
        }
    }

    // Counts nested "<![" so that only the matching "]]>" ends the section. In
    // "<![A[<![B[x]]>y]]>", the first "]]>" takes depth from 1 to 0 and the second returns.
    void ignoredSection()
    {
        m_p += 3;
        size_t depth = 0;
        while (m_p < m_end) {
            if (startsWith("<![")) {
                m_p += 3;
                ++depth;
            } else if (startsWith("]]>")) {
                m_p += 3;
                if (leaveLevel(depth))
                    return;
            } else {
                ++m_p;
            }
        }
        throw Malformed { kBadDoctype };
    }

    // Text between tags: white space alone is not text, and outside every element nothing is.
    void text()
    {
        // White space is looked past first. A run of white space alone before a tag or the end
        // adds nothing, while a run with words is copied from `start`, leading spaces included;
        // handOver() trims them later.
        const char* start = m_p;
        skipSpace();
        if (m_p == m_end || *m_p == '<')
            return;
        // The run ends at the next '<' or the end of the input. Text outside any looked-up element
        // is passed over without being copied.
        const void* next = std::memchr(m_p, '<', static_cast<size_t>(m_end - m_p));
        m_p = next ? static_cast<const char*>(next) : m_end;
        if (!m_elementKinds.empty() && !m_openMatches.empty())
            appendText(start, m_p);
    }

    // Line ends become "\n"; a reference that is not complete stays as written.
    void appendText(const char* p, const char* end)
    {
        // Copies everything up to the next '&' or CR in one append, then handles that one
        // character. "a\r\nb" and "a\rb" both become "a\nb".
        std::string& out = m_text;
        while (p < end) {
            const char* stop = std::find_if(p, end, [](char c) { return c == '&' || c == '\r'; });
            out.append(p, static_cast<size_t>(stop - p));
            p = stop;
            if (p == end)
                return;
            if (*p == '\r') {
                out += '\n';
                p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
                continue;
            }
            // reference() appends either the expansion or the bytes it could not parse, and
            // returns the position after them.
            const std::optional<const char*> next = reference(p, end, out);
            if (!next)
                return; // a reference to U+0000 ends the text run, as it ended the stored text
            p = *next;
        }
    }

    // At "&": appends what the reference stands for and returns where the text goes on; a reference
    // that does not parse is copied up to where it failed. Nothing when it stood for U+0000.
    static std::optional<const char*> reference(const char* p, const char* end, std::string& out)
    {
        // at() gives '\0' past the end, which no branch accepts, so a reference cut off by the end
        // of the run is copied as written.
        const auto at = [end](const char* q) { return q < end ? *q : '\0'; };
        const auto keep = [&out, p](const char* stop) {
            out.append(p, static_cast<size_t>(stop - p));
            return stop;
        };
        const char* q = p + 1;
        switch (at(q)) {
        case '#': {
            quint32 value = 0;
            // Only a lowercase 'x' marks hexadecimal. "&#X41;" fails at 'X', so "&#" is copied and
            // "X41;" follows as plain text.
            if (at(q + 1) == 'x') {
                q += 2;
                // "&#x;" with no digits is copied up to the ';', which the caller then copies as
                // ordinary text.
                if (at(q) == ';')
                    return keep(q);
                for (;; ++q) {
                    const char c = at(q);
                    // (c | ' ') lowers an ASCII letter, so 'A'..'F' and 'a'..'f' both give 10..15.
                    // For example, "&#x4A;" gives 0x4A.
                    if (c >= '0' && c <= '9')
                        value = 16 * value + static_cast<quint32>(c - '0');
                    else if (((c | ' ') >= 'a') && ((c | ' ') <= 'f'))
                        value = 16 * value + static_cast<quint32>((c | ' ') - 'a' + 10);
                    else if (c == ';')
                        break;
                    else
                        return keep(q);
                }
            } else {
                ++q;
                if (at(q) == ';')
                    return keep(q);
                for (;; ++q) {
                    const char c = at(q);
                    if (c >= '0' && c <= '9')
                        value = 10 * value + static_cast<quint32>(c - '0');
                    else if (c == ';')
                        break;
                    else
                        return keep(q);
                }
            }
            // "&#0;" and "&#x0;" both reach this with value 0.
            if (value == 0)
                return std::nullopt;
            // q is at the ';', so the text goes on just after it. For example, "&#233;x" appends
            // 0xC3 0xA9 and resumes at 'x'.
            appendCodePoint(out, value);
            return q + 1;
        }
        // Each named reference is matched letter by letter, and on failure keep() copies the
        // matched prefix. "&amx" copies "&am" and resumes at 'x'; "&ap;" copies "&ap" and resumes
        // at ';'.
        case 'a':
            if (at(q + 1) == 'm') {
                if (at(q + 2) == 'p' && at(q + 3) == ';') {
                    out += '&';
                    return q + 4;
                }
                return keep(q + (at(q + 2) == 'p' ? 3 : 2));
            }
            if (at(q + 1) == 'p') {
                if (at(q + 2) == 'o' && at(q + 3) == 's' && at(q + 4) == ';') {
                    out += '\'';
                    return q + 5;
                }
                return keep(q + 2 + (at(q + 2) == 'o') + (at(q + 2) == 'o' && at(q + 3) == 's'));
            }
            return keep(q + 1);
        // &gt; and &lt; share one branch, and the first letter picks the character.
        case 'g':
        case 'l':
            if (at(q + 1) == 't' && at(q + 2) == ';') {
                out += at(q) == 'g' ? '>' : '<';
                return q + 3;
            }
            return keep(q + 1 + (at(q + 1) == 't'));
        case 'q':
            if (at(q + 1) == 'u' && at(q + 2) == 'o' && at(q + 3) == 't' && at(q + 4) == ';') {
                out += '"';
                return q + 5;
            }
            return keep(q + 1 + (at(q + 1) == 'u') + (at(q + 1) == 'u' && at(q + 2) == 'o')
                + (at(q + 1) == 'u' && at(q + 2) == 'o' && at(q + 3) == 't'));
        // Any other name, such as one the DOCTYPE declared, is not expanded: only '&' is copied,
        // and the name follows as plain text.
        default:
            return keep(q);
        }
    }

    // Only line ends are changed, as in appendText; everything else is copied byte for byte.
    void appendCData(const char* p, const char* end)
    {
        while (p < end) {
            const void* cr = std::memchr(p, '\r', static_cast<size_t>(end - p));
            const char* stop = cr ? static_cast<const char*>(cr) : end;
            m_text.append(p, static_cast<size_t>(stop - p));
            if (stop == end)
                return;
            m_text += '\n';
            p = stop + ((stop + 1 < end && stop[1] == '\n') ? 2 : 1);
        }
    }

    // An element of a looked-up name is the first match, in document order, of every open font still
    // waiting for that name. The fonts waiting for a name are always the innermost open ones, from a
    // position of the open-font stack up: each name keeps that position alone.
    void open(std::string_view element)
    {
        // Every element, even one at the top level, sets this for run()'s final check.
        m_hadElement = true;
        quint8 kind = plain;
        const int field = fieldOf(element);
        // Example: with fonts A and B open at positions 0 and 1 and id waiting from 0, an <id>
        // becomes one match for both fonts. id then waits from 2, so a second <id> before B closes
        // matches nothing.
        if (field >= 0 && m_waitingFrom[static_cast<size_t>(field)] < m_openFonts.size()) {
            const auto match = static_cast<qint32>(m_matches.size());
            m_matches.push_back({ m_text.size(), m_text.size() });
            for (size_t position = m_waitingFrom[static_cast<size_t>(field)]; position < m_openFonts.size(); ++position)
                m_pending[m_openFonts[position]][static_cast<size_t>(field)] = match;
            m_waitingFrom[static_cast<size_t>(field)] = m_openFonts.size();
            // Pushed so that text() and CDATA know a looked-up element is open, and so that
            // close() can set this match's end.
            m_openMatches.push_back(match);
            kind |= openMatch;
        } else if (element == kFontElement) {
            Lookups none;
            none.fill(kNoMatch);
            m_pending.push_back(none);
            m_openFonts.push_back(static_cast<quint32>(m_pending.size() - 1));
            kind |= fontElement;
        }
        // endTag() compares against the stored name, and the kind records what close() has to
        // undo.
        m_names.append(element);
        m_nameLengths.push_back(static_cast<quint32>(element.size()));
        m_elementKinds.push_back(kind);
    }

    void close()
    {
        // Undoes open() in reverse: it pops the name, ends the innermost match when this element
        // was one, and pops a font from the stack.
        const quint8 kind = m_elementKinds.back();
        m_elementKinds.pop_back();
        m_names.erase(m_names.size() - m_nameLengths.back());
        m_nameLengths.pop_back();
        if (kind & openMatch) {
            m_matches[static_cast<size_t>(m_openMatches.back())].end = m_text.size();
            m_openMatches.pop_back();
        }
        if (kind & fontElement) {
            m_openFonts.pop_back();
            // No field may wait from beyond the shortened stack. After inner font B at position 1
            // closes, a field waiting from 2 waits from 1, which matches nothing until another
            // font opens there.
            for (size_t& from : m_waitingFrom)
                from = std::min(from, m_openFonts.size());
            // Fonts nested inside another font wait for the outermost one to close, since an
            // element met later inside it can still match the outer font.
            if (m_openFonts.empty())
                handOver();
        }
    }

    // Once no font is open, every font met so far has all its matches, and nothing later can match
    // them: their values go out in document order and their text is let go.
    void handOver()
    {
        // What a deep nesting left allocated goes before the values are made.
        releaseSpare(m_openFonts);
        releaseSpare(m_names);
        releaseSpare(m_nameLengths);
        releaseSpare(m_elementKinds);
        // Reused between hand-overs. Each match's QString is made and trimmed at most once, then
        // shared by every font pointing at it, as an outer and an inner font do for one <id>.
        std::vector<std::optional<QString>>& texts = m_matchTexts;
        texts.assign(m_matches.size(), std::nullopt);
        FontListScanner::Values values;
        for (const Lookups& font : m_pending) {
            for (size_t field = 0; field < values.size(); ++field) {
                const qint32 match = font[field];
                // A field no element matched reaches the callback as an empty string, the same as
                // an element with empty text.
                if (match == kNoMatch) {
                    values[field] = QString();
                    continue;
                }
                std::optional<QString>& text = texts[static_cast<size_t>(match)];
                if (!text) {
                    const Match& range = m_matches[static_cast<size_t>(match)];
                    text = Text::trimmed(QString::fromUtf8(
                        m_text.data() + range.start, static_cast<qsizetype>(range.end - range.start)));
                }
                values[field] = *text;
            }
            // `values` is reused for the next font, so the callback has to copy whatever it keeps.
            m_font(values);
            ++m_fontCount;
        }
        // Clearing keeps the vectors' capacity for the next group of fonts. With the font stack
        // now empty, close() has already set every m_waitingFrom entry to 0.
        m_pending.clear();
        m_matches.clear();
        m_text.clear();
    }

    template <typename Container> static void releaseSpare(Container& container)
    {
        // Shrinks only when the capacity exceeds four times the size plus 4096 elements. A stack
        // that held 10,000 names and is now empty shrinks; a capacity of 100 never does.
        if (container.capacity() > 4 * container.size() + 4096)
            container.shrink_to_fit();
    }

    const char* m_p;
    const char* m_end;
    // Held by reference, so the std::function passed to scan() has to live for the whole run.
    const std::function<void(const FontListScanner::Values&)>& m_font;
    bool m_hadElement = false;
    qint64 m_fontCount = 0;

    // The open elements: their names end to end, each one's length and kind.
    std::string m_names;
    std::vector<quint32> m_nameLengths;
    std::vector<quint8> m_elementKinds;

    std::vector<Lookups> m_pending; // fonts not handed over yet, in document order
    std::vector<quint32> m_openFonts; // indexes in m_pending, outermost first
    // For each field, the lowest open-font position still waiting for it. Every position from
    // there to the top of m_openFonts waits.
    std::array<size_t, FontListScanner::fieldCount> m_waitingFrom;
    std::vector<Match> m_matches;
    // Indexes in m_matches of the looked-up elements now open, innermost last. Text is collected
    // only while this is not empty.
    std::vector<qint32> m_openMatches;
    std::string m_text; // the text of the looked-up elements met since the last hand-over
    std::vector<std::optional<QString>> m_matchTexts; // per match, made once at the hand-over
};

} // namespace

FontListScanner::Result FontListScanner::scan(QByteArrayView document, const std::function<void(const Values&)>& font)
{
    // Holds the decoded copy when the input was not UTF-8, and outlives the view the scanner
    // reads.
    QByteArray storage;
    const QByteArrayView utf8 = utf8Document(document, storage);
    Result result;
    // Fonts already handed to the callback stay handed even when a later error is returned.
    try {
        result.fontCount = Scanner(utf8, font).run();
    } catch (const Malformed& malformed) {
        result.error = QString::fromLatin1(malformed.description);
    }
    return result;
}
