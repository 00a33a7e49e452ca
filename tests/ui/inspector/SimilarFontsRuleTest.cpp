// The similar-fonts panel of the inspector against the search rule worked out here, over the records and
// fingerprints an index stored for Debian's DejaVu, Liberation, URW base-35 and Noto CJK faces
// (tests/fixtures/similarity, made by tools/make_similarity_fixture.py): the face inspected, the best
// face of each family, the filters and the order must all be the rule's.
#include "app/Browsing.h"
#include "app/LibraryState.h"
#include "similarity/FingerprintIndex.h"
#include "ui/inspector/InspectorContent.h"
#include "ui/inspector/InspectorView.h"
#include "ui/inspector/SimilarFontRow.h"
#include "ui/inspector/SimilarFontsPanel.h"

#include "InspectorFixture.h"
#include "Sandbox.h"
#include "SimilarityRule.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <cmath>

using namespace inspector_test;

namespace {

struct StoredLibrary {
    QList<FontRecord> records;
    FingerprintIndex::Vectors vectors;
};

StoredLibrary readFixture(const QString& path)
{
    StoredLibrary library;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return library;
    const QJsonArray faces = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("faces")).toArray();
    for (const QJsonValue& value : faces) {
        const std::optional<FontRecord> record = FontRecord::fromJson(value.toObject());
        if (!record)
            return {};
        library.records.append(*record);
        // Single-precision floats, little-endian.
        const QByteArray blob
            = QByteArray::fromBase64(value.toObject().value(QStringLiteral("fingerprint")).toString().toLatin1());
        QList<float> vector(blob.size() / 4);
        for (qsizetype i = 0; i < vector.size(); ++i)
            vector[i] = qFromLittleEndian<float>(blob.constData() + 4 * i);
        library.vectors.insert(record->postScriptName, vector);
    }
    return library;
}

// The rule's rows as the panel writes them: "face score %".
QStringList rule(const StoredLibrary& library, const QString& source, bool latinOnly)
{
    QStringList rows;
    for (const auto& [face, score] : SimilarityRule::similar(library.records, library.vectors, source, latinOnly, 8)) {
        const int percent = int(std::lround(std::max(0.0f, score - 0.35f) / 0.65f * 100.0f));
        rows.append(QStringLiteral("%1 %2 %").arg(face, QString::number(percent)));
    }
    return rows;
}

QStringList shown(const SimilarFontsPanel& panel)
{
    QStringList rows;
    for (SimilarFontRow* row : panel.rows())
        rows.append(row->postScriptName() + QLatin1Char(' ') + row->percentageText());
    return rows;
}

using SimilarFontsRuleTest = InspectorFixture;

} // namespace

TEST_F(SimilarFontsRuleTest, theInspectorsPanelListsWhatTheRuleGivesOverTheStoredVectors)
{
    const StoredLibrary library
        = readFixture(Sandbox::fixturesFolder() + QStringLiteral("/similarity/dejavu-serif-neighbours.json"));
    ASSERT_EQ(library.records.size(), 20);
    AppStateLibraryTestAccess::install(*state, library.records);
    state->fingerprints().setVectors(library.vectors);
    // The column as the main window fills it, its similar-fonts place holding the real panel.
    InspectorView inspector(InspectorParts::of(*state), settings, renderer);
    InspectorPanels panels;
    panels.similarFonts = [&](const FontRecord& record, const StoredSwitch& latinOnly, QWidget* parent) {
        return new SimilarFontsPanel(state->fingerprints(), state->library(), state->browsing(), latinOnly,
            inspector.renderQueue(), record, parent);
    };
    inspector.setPanels(std::move(panels));
    inspector.resize(320, 900);
    inspector.show();
    QApplication::processEvents();

    // The rule itself, as a serif's neighbours: serifs first, the CJK serif's generic Latin only when asked.
    const QString book = QStringLiteral("DejaVuSerif");
    const auto families = [&](const QStringList& rows) {
        QStringList result;
        for (const QString& row : rows)
            result.append(state->library().record(row.section(QLatin1Char(' '), 0, 0)).value_or(FontRecord {}).family);
        return result.join(QStringLiteral(", ")).toStdString();
    };
    EXPECT_EQ(families(rule(library, book, true)),
        "DejaVu Math TeX Gyre, C059, Liberation Sans, Liberation Serif, P052, Nimbus Sans, DejaVu Sans, Nimbus Roman");
    EXPECT_EQ(families(rule(library, book, false)),
        "DejaVu Math TeX Gyre, C059, Liberation Sans, Liberation Serif, Noto Serif CJK JP, P052, Nimbus Sans, "
        "DejaVu Sans");

    // The family first (its representative face), then Book, then faces of other families, a monospace
    // among them: the panel follows the face the inspector shows.
    for (const auto& [family, face] : { std::pair { QStringLiteral("DejaVu Serif"), std::optional<QString>() },
             std::pair { QStringLiteral("DejaVu Serif"), std::optional(book) },
             std::pair { QStringLiteral("P052"), std::optional(QStringLiteral("P052-Bold")) },
             std::pair { QStringLiteral("DejaVu Sans Mono"), std::optional(QStringLiteral("DejaVuSansMono")) } }) {
        state->browsing().setSelectedFamily(family);
        state->browsing().setSelectedFace(face);
        QApplication::processEvents();
        ASSERT_NE(inspector.content(), nullptr);
        const QString inspected = inspector.content()->record().postScriptName;
        auto* panel = inspector.findChild<SimilarFontsPanel*>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->record().postScriptName, inspected);
        EXPECT_EQ(state->library().record(inspected).value_or(FontRecord {}).family, family);
        for (const bool latinOnly : { true, false }) {
            panel->setLatinOnly(latinOnly);
            QApplication::processEvents();
            EXPECT_EQ(shown(*panel), rule(library, inspected, latinOnly))
                << inspected.toStdString() << (latinOnly ? " with" : " without") << " the Latin switch";
        }
    }
}
