/*
 * Pure functions that turn a face, its family and its activation state into what the inspector
 * shows: labelled value rows, trait badges, the licence link and symbol, the optional sections to
 * show and the activation texts. Row labels are stored as a context and untranslated source text,
 * so translation happens when they are drawn. Texts made here are translated at once, and counts
 * use %n plural forms.
 */
#include "ui/inspector/InspectorSections.h"

#include "app/LibraryState.h"
#include "platform/Localization.h"
#include "ui/sidebar/SidebarModel.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Every QT_TRANSLATE_NOOP below repeats this same context as a literal, which the macro requires;
// the two must stay equal or the labels lose their translations.
constexpr auto kSectionsContext = "InspectorContent";

QString translated(const char* source)
{
    return QCoreApplication::translate(kSectionsContext, source);
}

// "%.0f ‰" of a ratio to the em: the metric of a 1000-unit em.
QString perMille(double ratio)
{
    // Rounded to whole units with no decimals: a ratio of 0.7345 gives "735" followed by the
    // per-mille sign.
    return QString::number(ratio * 1000, 'f', 0) + QStringLiteral(" \u2030");
}

} // namespace

namespace InspectorSections {

QString styleText(const FontRecord& face)
{
    // The fallback is a literal and never goes through translation.
    return face.style.isEmpty() ? QStringLiteral("Regular") : face.style;
}

QList<Row> identity(const FontRecord& face)
{
    QList<Row> rows;
    // The flags are mono, then copyable: the PostScript name is both, the family only copyable,
    // the style neither.
    rows.append({ { kSectionsContext, QT_TRANSLATE_NOOP("InspectorContent", "Nom PostScript") }, face.postScriptName,
        true, true });
    rows.append({ { kSectionsContext, QT_TRANSLATE_NOOP("InspectorContent", "Famille") }, face.family, false, true });
    rows.append(
        { { kSectionsContext, QT_TRANSLATE_NOOP("InspectorContent", "Style") }, styleText(face), false, false });
    if (face.version)
        rows.append(
            { { kSectionsContext, QT_TRANSLATE_NOOP("InspectorContent", "Version") }, *face.version, false, false });
    if (face.foundry)
        rows.append(
            { { kSectionsContext, QT_TRANSLATE_NOOP("InspectorContent", "Fonderie") }, *face.foundry, false, true });
    if (face.designer)
        rows.append(
            { { kSectionsContext, QT_TRANSLATE_NOOP("InspectorContent", "Designer") }, *face.designer, false, true });
    rows.append({ { kSectionsContext, QT_TRANSLATE_NOOP("InspectorContent", "Classement") },
        FontClasses::label(face.classification), false, false });
    return rows;
}

QList<Row> metrics(const FontRecord& face)
{
    QList<Row> rows;
    rows.append(
        { { kSectionsContext, QT_TRANSLATE_NOOP("InspectorContent", "Graisse") }, QString::number(face.cssWeight()) });
    rows.append(
        { { kSectionsContext, QT_TRANSLATE_NOOP("InspectorContent", "Hauteur d'x") }, perMille(face.xHeightRatio) });
    rows.append({ { kSectionsContext, QT_TRANSLATE_NOOP("InspectorContent", "Hauteur de capitale") },
        perMille(face.capHeightRatio) });
    // The ratio is left out when the cap height is 0 or below, so nothing is divided by zero; 0.5
    // over 0.7 gives "0.71".
    if (face.capHeightRatio > 0)
        rows.append({ { kSectionsContext, QT_TRANSLATE_NOOP("InspectorContent", "Ratio x / capitale") },
            QString::number(face.xHeightRatio / face.capHeightRatio, 'f', 2) });
    rows.append(
        { { kSectionsContext, QT_TRANSLATE_NOOP("InspectorContent", "Glyphes") }, QString::number(face.glyphCount) });
    if (face.slant != 0)
        rows.append({ { kSectionsContext, QT_TRANSLATE_NOOP("InspectorContent", "Inclinaison") },
            QString::number(face.slant * 30, 'f', 1) + QStringLiteral("\u00B0") });
    return rows;
}

QList<Trait> traits(const FontRecord& face)
{
    // Each flag is tested on its own, so a face gets from zero to four traits, always in the order
    // variable, color, mono, italic.
    QList<Trait> result;
    if (face.isVariable)
        result.append(Trait::variable);
    if (face.isColor)
        result.append(Trait::color);
    if (face.isMonospace)
        result.append(Trait::mono);
    if (face.isItalic)
        result.append(Trait::italic);
    return result;
}

QString format(const QString& filePath)
{
    if (filePath.isEmpty())
        return {};
    // QFileInfo::suffix takes the text after the last dot, so "a.b.otf" gives "OTF" and a name
    // with no dot gives an empty text.
    return QFileInfo(filePath).suffix().toUpper();
}

QList<Row> file(const FontRecord& face)
{
    return {
        { { kSectionsContext, QT_TRANSLATE_NOOP("InspectorContent", "Format") }, format(face.filePath) },
        { { kSectionsContext, QT_TRANSLATE_NOOP("InspectorContent", "Taille") },
            Localization::locale().formattedDataSize(face.fileSize, 1, QLocale::DataSizeSIFormat) },
    };
}

std::optional<QUrl> licenseLink(const std::optional<QString>& licenseURL)
{
    if (!licenseURL || licenseURL->isEmpty())
        return std::nullopt;
    // StrictMode rejects malformed input instead of correcting it; after that, the address must
    // also be absolute and have a host.
    const QUrl url(*licenseURL, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    // The scheme is lowercased first, so "HTTPS" passes as well.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return url;
}

QString licenseSymbol(EmbeddingRights rights)
{
    return rights == EmbeddingRights::restricted ? QStringLiteral("exclamationmark.triangle.fill")
                                                 : QStringLiteral("checkmark.seal");
}

Column column(const FontRecord& face, const std::optional<FontFamily>& family, LibraryState::ActivationState activation)
{
    Column result;
    // The activation section is hidden without a family, and also for the system activation state.
    result.activation = family && activation != LibraryState::ActivationState::system;
    result.faces = family && family->faces.size() >= 2;
    result.variableAxes = face.isVariable;
    return result;
}

Activation activation(
    LibraryState::ActivationState state, const std::optional<WatchedFolder>& folder, qsizetype inactiveFaces)
{
    // Only the inactive state turns the switch off; partial and active both read on.
    const bool inactive = state == LibraryState::ActivationState::inactive;
    Activation result;
    result.on = !inactive;
    if (inactive)
        result.label = translated(QT_TRANSLATE_NOOP("InspectorContent", "Inactive : visible dans Glyphora seulement"));
    else if (state == LibraryState::ActivationState::partial)
        result.label = QCoreApplication::translate("InspectorContent",
            "Partielle : %n graisses inactives, visibles dans Glyphora seulement", nullptr, int(inactiveFaces));
    else
        result.label = translated(QT_TRANSLATE_NOOP("InspectorContent", "Active dans toutes les apps"));
    if (folder)
        result.folderLine = translated(QT_TRANSLATE_NOOP("InspectorContent", "Dossier surveillé : %1"))
                                .arg(SidebarModel::folderTitle(*folder));
    // The drag hint goes with the inactive state alone.
    result.hint = inactive;
    return result;
}

QString facesTitle(qsizetype faceCount)
{
    return QCoreApplication::translate("InspectorContent", "%n graisses", nullptr, int(faceCount));
}

QString coverageTitle(qsizetype languageCount)
{
    return QCoreApplication::translate("InspectorContent", "Supporte %n langues", nullptr, int(languageCount));
}

} // namespace InspectorSections
