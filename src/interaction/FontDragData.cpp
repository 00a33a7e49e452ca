#include "interaction/FontDragData.h"

namespace {

// RTF text: the three syntax characters escaped, ASCII as it is, every other UTF-16 unit as a signed
// 16-bit \u with "?" for readers without Unicode.
QByteArray rtfEscaped(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'\\' || unit == u'{' || unit == u'}') {
            out += '\\';
            out += static_cast<char>(unit);
        } else if (unit == u'\n') {
            out += "\\line ";
        } else if (unit == u'\t') {
            out += "\\tab ";
        } else if (unit >= 0x20 && unit < 0x7F) {
            out += static_cast<char>(unit);
        } else if (unit < 0x20 || unit == 0x7F) {
            continue; // other control characters have no place in a sample
        } else {
            out += "\\u";
            out += QByteArray::number(static_cast<qint16>(unit));
            out += '?';
        }
    }
    return out;
}

} // namespace

FontDragData::FontDragData(FontRecord record, QString previewText)
    : m_record(std::move(record))
    , m_previewText(std::move(previewText))
{
}

QString FontDragData::richTextContent() const
{
    return m_previewText.isEmpty() ? m_record.family : m_previewText;
}

QStringList FontDragData::formats() const
{
    return { QLatin1String(kFontRefType), QLatin1String(kRichTextType), QLatin1String(kPlainTextType) };
}

bool FontDragData::hasFormat(const QString& mimeType) const
{
    if (mimeType == QLatin1String(kFontRefType))
        return true;
    return !m_overHost && (mimeType == QLatin1String(kRichTextType) || mimeType == QLatin1String(kPlainTextType));
}

QVariant FontDragData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType == QLatin1String(kFontRefType))
        return m_record.postScriptName.toUtf8();
    if (m_overHost)
        return QVariant();
    if (mimeType == QLatin1String(kPlainTextType)) {
        if (type.id() == QMetaType::QByteArray)
            return m_record.postScriptName.toUtf8();
        return m_record.postScriptName;
    }
    if (mimeType == QLatin1String(kRichTextType))
        return rtf(richTextContent(), m_record.family, kRichTextPoints);
    return QVariant();
}

QByteArray FontDragData::rtf(const QString& text, const QString& fontName, int points)
{
    // A font name ends at the first ";" of the font table, so one inside the name is left out.
    QString name = fontName;
    name.remove(QLatin1Char(';'));
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\fnil ";
    out += rtfEscaped(name);
    out += ";}}\n\\f0\\fs";
    out += QByteArray::number(points * 2);
    out += ' ';
    out += rtfEscaped(text);
    out += "}";
    return out;
}
