#pragma once

#include "core/FontRecord.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <QStringList>

// What a dragged face carries. The private type names the face by its PostScript name. Outside a host
// application's window the drag also offers rich text (the sample, or the family name when the sample
// is empty, set in the face's family at 24 points) and plain text (the PostScript name), so a drop into
// an editor writes something useful; over a host's window it offers the private type alone, so the host
// inserts nothing of its own and the face is applied instead.
//
// X11 announces a drag's formats once, when it starts, so all three are always listed; while the pointer
// is over a host the rich and plain text answer nothing. The font file itself is never offered: a file
// manager would copy or move the user's file, and an editor would open it instead of inserting text.
class FontDragData : public QMimeData {
    Q_OBJECT

public:
    static constexpr auto kFontRefType = "com.sablewick.glyphora.fontref";
    static constexpr auto kRichTextType = "text/rtf";
    static constexpr auto kPlainTextType = "text/plain";
    static constexpr int kRichTextPoints = 24;

    FontDragData(FontRecord record, QString previewText);

    const FontRecord& record() const { return m_record; }
    bool isOverHost() const { return m_overHost; }
    void setOverHost(bool overHost) { m_overHost = overHost; }
    // The text set in the face: the sample, or the family name when the sample is empty.
    QString richTextContent() const;

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    // A minimal RTF document: the text in one font at a size, non-ASCII as \uN? escapes, line breaks as
    // \line.
    static QByteArray rtf(const QString& text, const QString& fontName, int points);

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    FontRecord m_record;
    QString m_previewText;
    bool m_overHost = false;
};
