#pragma once

#include "core/FontFamily.h"
#include "export/SpecimenCanvas.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <functional>

// Specimen sheets: one page per font family, written as a PDF of one or more pages or as a PNG of one
// page. Stateless; everything runs on the calling thread, which need not be the main one. The save panel that asks
// where to write a sheet lives with the views (ui/export/SpecimenSavePanel.h).
namespace SpecimenExporter {

struct Options {
    QSizeF pageSize { 595, 842 }; // points, A4 portrait
    double margin = 48;
    QString sampleText = QStringLiteral("Sablewick Studio");
    bool includeWaterfall = true;
    bool includeAlphabet = true;
    bool includeAllWeights = true;
    bool includeMetadata = true;

    bool operator==(const Options&) const = default;
};

enum class OutputKind { pdf, png };

// The options of every export: the caller's sample text replaces the default one when it holds at least
// one character.
Options optionsFor(const QString& sampleText);

// The extension after the last "." of the file name, in any case: "png" writes a PNG; anything else,
// none included, writes a PDF.
OutputKind outputKind(const QString& path);

// The file name offered for these families, without extension: the family's name followed by
// " — spécimen" for one family, "Spécimen — n familles" for more. Made safe to use as a file name
// (SafePath::fileName), with room left for a four-byte extension. Empty for no family.
QString proposedName(const QList<FontFamily>& families);

// The title a PDF carries: the family's name for one family, "Spécimen — n familles" for more.
QString documentTitle(const QList<FontFamily>& families);

// The metadata line of a family's page: the classification, the foundry, the face count and the number
// of languages the faces cover together, joined by "  ·  ".
QString metadataLine(const FontFamily& family);

// Draws the page of one family onto the canvas, top to bottom; sections give way when the page is
// nearly full, and nothing ever goes to a second page. Styles left out of the list of weights for want
// of room are counted in a line of their own below it.
void draw(const FontFamily& family, SpecimenCanvas& canvas, const Options& options);

// How a long export reports and stops: onPage after each page drawn (pages done, pages in all), and
// cancelled, asked before each page; both may be called on the thread that writes.
struct Progress {
    std::function<void(int done, int total)> onPage;
    std::function<bool()> cancelled;
};

enum class Outcome { written, cancelled, failed };

// Whether a sheet was written, and when it was not, why: stopped on request (nothing to say), or the
// system's words (a full disk, a folder that cannot be written) or ours. True as a condition exactly when
// written.
struct Written {
    Outcome outcome = Outcome::failed;
    QString error;

    explicit operator bool() const { return outcome == Outcome::written; }
    static Written success() { return { Outcome::written, {} }; }
    static Written failure(const QString& error) { return { Outcome::failed, error }; }
    static Written stopped() { return { Outcome::cancelled, {} }; }
};

// One page per family, in the given order. Not written when there is no family or the file cannot be
// written; an existing file at the path is replaced only when the whole document was written. Cancelled
// between two pages, nothing is left behind: neither the file nor its temporary.
Written exportPDF(
    const QList<FontFamily>& families, const QString& path, const Options& options, const Progress& progress = {});
// The family's page at twice its size in points, on white. Not written when the file cannot be written; an
// existing file is replaced only on success.
Written exportPNG(const FontFamily& family, const QString& path, const Options& options);
// A PNG of the first family when the path's output kind is PNG, otherwise a PDF of all families. Any
// thread: everything it draws with is its own.
Written exportTo(
    const QList<FontFamily>& families, const QString& path, const Options& options, const Progress& progress = {});

} // namespace SpecimenExporter
