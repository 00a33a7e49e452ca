#pragma once

// Shared by the tests of the specimen files: families read from font files as the indexer reads them,
// the same files made known to Qt (as the program does for faces only it may use), and the poppler
// tools that read the PDF back.
#include "core/FontFamily.h"
#include "core/FontIndexer.h"
#include "platform/FontSystem.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace export_test {

inline const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
inline const QString kLiberation = QStringLiteral("/usr/share/fonts/truetype/liberation2/");

// Every face of the files, as records, Qt told nothing of them (as of the user's fonts).
inline QList<FontRecord> recordsReadFrom(const QStringList& paths)
{
    QList<FontRecord> records;
    for (const QString& path : paths) {
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString() << " (installed by make)";
        for (const FontDescriptor& descriptor : FontSystem::descriptorsOfFile(path)) {
            if (std::optional<FontRecord> record = FontIndexer::extract(descriptor))
                records.append(*record);
        }
    }
    return records;
}

// Every face of the files, as records, Qt told about each file once.
inline QList<FontRecord> recordsOf(const QStringList& paths)
{
    static QSet<QString> known;
    for (const QString& path : paths) {
        if (!known.contains(path)) {
            QFontDatabase::addApplicationFont(path);
            known.insert(path);
        }
    }
    return recordsReadFrom(paths);
}

inline FontFamily familyOf(const QStringList& paths)
{
    const QList<FontRecord> faces = recordsOf(paths);
    return { faces.isEmpty() ? QString() : faces.first().family, faces };
}

// Five Debian families of four faces each.
inline QList<FontFamily> debianFamilies()
{
    auto styles = [](const QString& folder, const QString& stem, const QStringList& suffixes) {
        QStringList paths;
        for (const QString& suffix : suffixes)
            paths.append(folder + stem + suffix + QStringLiteral(".ttf"));
        return familyOf(paths);
    };
    const QStringList dejavu { "", "-Bold", "-Oblique", "-BoldOblique" };
    const QStringList dejavuSerif { "", "-Bold", "-Italic", "-BoldItalic" };
    const QStringList liberation { "-Regular", "-Bold", "-Italic", "-BoldItalic" };
    return { styles(kDejaVu, "DejaVuSans", dejavu), styles(kDejaVu, "DejaVuSerif", dejavuSerif),
        styles(kDejaVu, "DejaVuSansMono", dejavu), styles(kLiberation, "LiberationSans", liberation),
        styles(kLiberation, "LiberationSerif", liberation) };
}

// A poppler tool's standard output; empty when it failed.
inline QString poppler(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Whether pdffonts lists the face (its PostScript name, or a pattern of it) as embedded.
inline bool embeds(const QString& pdffonts, const QString& face)
{
    return pdffonts.contains(
        QRegularExpression(QStringLiteral("^(\\w{6}\\+)?%1 +\\S.*\\S +yes +(yes|no) +(yes|no) ").arg(face),
            QRegularExpression::MultilineOption));
}

inline QString pageText(const QString& pdf, int page)
{
    return poppler(QStringLiteral("pdftotext"),
        { QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), pdf,
            QStringLiteral("-") });
}

} // namespace export_test
