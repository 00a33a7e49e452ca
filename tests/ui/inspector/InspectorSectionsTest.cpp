// The face inspector's facts as plain values: the rows of its sections, the licence link, which optional
// sections show, and which content the inspector column chooses.
#include "ui/inspector/InspectorSections.h"
#include "app/LibraryState.h"
#include "core/FontIndexer.h"
#include "platform/FontSystem.h"
#include "ui/inspector/InspectorView.h"

#include "../../app/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using library_test::Face;

namespace {

// Plain copy of InspectorSections::Row with the label already turned into text, so whole row lists
// compare with EXPECT_EQ; mono and copyable default to false, so the tables below list only label
// and value for ordinary rows.
struct SectionRow {
    QString label;
    QString value;
    bool mono = false;
    bool copyable = false;
    bool operator==(const SectionRow& other) const = default;
};

// gtest finds this by argument-dependent lookup and uses it in failure messages, e.g. {Nom
// PostScript: "ProbeSans-" mono copyable}; a flag is printed only when it is set.
void PrintTo(const SectionRow& row, std::ostream* os)
{
    *os << "{" << row.label.toStdString() << ": \"" << row.value.toStdString() << "\"" << (row.mono ? " mono" : "")
        << (row.copyable ? " copyable" : "") << "}";
}

// Keeps the order of the section's rows, which the expectations depend on.
QList<SectionRow> shown(const QList<InspectorSections::Row>& rows)
{
    QList<SectionRow> result;
    for (const InspectorSections::Row& row : rows)
        result.append({ row.label.text(), row.value, row.mono, row.copyable });
    return result;
}

// The C library's locale for one test: Qt takes it from the environment at start, and a French one is
// what turns printf's "0.73" into "0,73".
class CLocale {
public:
    // m_saved is declared before m_applied, so the current locale is queried (a null name only
    // reads it) before the switch; if the named locale is not installed, setlocale returns null,
    // nothing changes and applied() is false.
    explicit CLocale(const char* name)
        : m_saved(std::setlocale(LC_ALL, nullptr))
        , m_applied(std::setlocale(LC_ALL, name) != nullptr)
    {
    }
    // Runs even when an ASSERT leaves the test early, so later tests get the process's locale
    // back.
    ~CLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    bool applied() const { return m_applied; }

private:
    std::string m_saved;
    bool m_applied;
};

// Bold (700) face with 1234 glyphs, so only the three metric inputs differ between cases.
FontRecord metricsFace(double xHeight, double capHeight, double slant)
{
    FontRecord face = library_test::record({ .family = QStringLiteral("Probe"), .cssWeight = 700 });
    face.xHeightRatio = xHeight;
    face.capHeightRatio = capHeight;
    face.slant = slant;
    face.glyphCount = 1234;
    return face;
}

// The italic instance of a variable font at slnt −12 read "Inclinaison −30.0°" and had no italic badge:
// Debian 12's FreeType gives the instance's −12 as 65524.
TEST(InspectorSections, mendedItalicInstanceAtANegativeSlantShowsItsOwnSlantAndBadge)
{
    Sandbox sandbox;
    const QString file = Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/variable-slanted-instances.ttf");
    QHash<QString, FontRecord> faces;
    // Descriptors that fail extraction are skipped, and faces are keyed by PostScript name, so the
    // size check below proves both instances were read under distinct names.
    for (const FontDescriptor& descriptor : FontSystem::descriptorsOfFile(file)) {
        if (std::optional<FontRecord> record = FontIndexer::extract(descriptor))
            faces.insert(record->postScriptName, *record);
    }
    ASSERT_EQ(faces.size(), 2);
    using Trait = InspectorSections::Trait;
    // The Regular instance must have no Inclinaison row at all, not a zero one; the Italic must
    // show the positive 12.0° and list italic after variable.
    const struct {
        const char* postScriptName;
        std::optional<QString> slant;
        QList<Trait> traits;
    } cases[] = {
        { "GlyphoraSlanted-Regular", std::nullopt, { Trait::variable } },
        { "GlyphoraSlanted-Italic", QStringLiteral("12.0°"), { Trait::variable, Trait::italic } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.postScriptName);
        const FontRecord& face = faces[QString::fromLatin1(c.postScriptName)];
        // Stays nullopt unless an Inclinaison row appears, which is how the missing row of the
        // Regular case is told apart from a wrong value.
        std::optional<QString> slant;
        for (const SectionRow& row : shown(InspectorSections::metrics(face))) {
            if (row.label == QStringLiteral("Inclinaison"))
                slant = row.value;
        }
        EXPECT_EQ(slant, c.slant);
        EXPECT_EQ(InspectorSections::traits(face), c.traits);
    }
}

TEST(InspectorSections, rowsReadTheSameUnderAFrenchCLocale)
{
    const CLocale french("fr_FR.UTF-8");
    ASSERT_TRUE(french.applied()) << "the fr_FR.UTF-8 locale is missing (Debian package locales-all)";
    // The C library itself now writes a comma.
    ASSERT_EQ(std::to_string(0.5).substr(0, 3), "0,5");

    struct MetricsCase {
        const char* name;
        FontRecord face;
        QList<SectionRow> rows;
    };
    // With cap height 0 neither the ratio row nor, at slant 0, the Inclinaison row appears. Ratios
    // are permille, 0.512 → "512 ‰"; the x/cap ratio has two decimals, 0.512/0.7 = 0.731 → "0.73"
    // and 0.5/0.7 = 0.714 → "0.71"; by these expectations slant −0.4 reads "-12.0°" and 0.2 reads
    // "6.0°".
    const MetricsCase metricsCases[] = {
        { "upright, no cap height: no ratio, no slant", metricsFace(0, 0, 0),
            { { "Graisse", "700" }, { "Hauteur d'x", "0 ‰" }, { "Hauteur de capitale", "0 ‰" },
                { "Glyphes", "1234" } } },
        { "x 0.512 of cap 0.7, leaning back", metricsFace(0.512, 0.7, -0.4),
            { { "Graisse", "700" }, { "Hauteur d'x", "512 ‰" }, { "Hauteur de capitale", "700 ‰" },
                { "Ratio x / capitale", "0.73" }, { "Glyphes", "1234" }, { "Inclinaison", "-12.0°" } } },
        { "leaning forward", metricsFace(0.5, 0.7, 0.2),
            { { "Graisse", "700" }, { "Hauteur d'x", "500 ‰" }, { "Hauteur de capitale", "700 ‰" },
                { "Ratio x / capitale", "0.71" }, { "Glyphes", "1234" }, { "Inclinaison", "6.0°" } } },
    };
    for (const MetricsCase& c : metricsCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(InspectorSections::metrics(c.face)), c.rows);
    }

    // An empty style is shown as "Regular" while the PostScript name keeps its bare "ProbeSans-";
    // an empty version still gets its row; only the PostScript name is mono, and only it, the
    // family and the designer are copyable.
    FontRecord identity = library_test::record(
        { .family = QStringLiteral("Probe Sans"), .style = QString(), .classification = FontClass::serif });
    identity.version = QString();
    identity.designer = QStringLiteral("A. Designer");
    EXPECT_EQ(shown(InspectorSections::identity(identity)),
        (QList<SectionRow> { { "Nom PostScript", "ProbeSans-", true, true }, { "Famille", "Probe Sans", false, true },
            { "Style", "Regular" }, { "Version", "" }, { "Designer", "A. Designer", false, true },
            { "Classement", "Serif" } }));

    struct FileCase {
        const char* name;
        QString path;
        qint64 size;
        QList<SectionRow> rows;
    };
    // The format is the extension in capitals, taken from the file name only, so a dot in a folder
    // gives none. Sizes read "1,2 Mo" with a French comma but small ones stay in bytes, "999
    // octets", and an empty path gives "0 octets".
    const FileCase fileCases[] = {
        { "mixed-case extension", "/fonts/Probe.Otf", 1234567, { { "Format", "OTF" }, { "Taille", "1,2 Mo" } } },
        { "no file", "", 0, { { "Format", "" }, { "Taille", "0 octets" } } },
        { "no extension, a dot in a folder name", "/fonts.d/Probe", 999,
            { { "Format", "" }, { "Taille", "999 octets" } } },
    };
    for (const FileCase& c : fileCases) {
        SCOPED_TRACE(c.name);
        FontRecord face = library_test::record({ .family = QStringLiteral("Probe") });
        face.filePath = c.path;
        face.fileSize = c.size;
        EXPECT_EQ(shown(InspectorSections::file(face)), c.rows);
    }
}

TEST(InspectorSections, badgesAndLicenceFollowTheFlags)
{
    using Trait = InspectorSections::Trait;
    // A fresh record has no badges; with all four flags the order is fixed as variable, color,
    // mono, italic, not the order the flags were set.
    FontRecord face = library_test::record({ .family = QStringLiteral("Probe") });
    EXPECT_TRUE(InspectorSections::traits(face).isEmpty());
    face.isItalic = face.isMonospace = face.isColor = face.isVariable = true;
    EXPECT_EQ(
        InspectorSections::traits(face), (QList<Trait> { Trait::variable, Trait::color, Trait::mono, Trait::italic }));

    struct LicenceCase {
        quint16 fsType;
        EmbeddingRights rights;
        const char* symbol;
    };
    // 0x000A has both 0x0002 and 0x0008 set and still reads as restricted. Only restricted gets
    // the warning symbol; unknown (0x0001) shares checkmark.seal with the permissive rights.
    const LicenceCase cases[] = {
        { 0x000A, EmbeddingRights::restricted, "exclamationmark.triangle.fill" },
        { 0x0000, EmbeddingRights::installable, "checkmark.seal" },
        { 0x0004, EmbeddingRights::previewAndPrint, "checkmark.seal" },
        { 0x0008, EmbeddingRights::editable, "checkmark.seal" },
        { 0x0001, EmbeddingRights::unknown, "checkmark.seal" },
    };
    for (const LicenceCase& c : cases) {
        face.fsType = c.fsType;
        EXPECT_EQ(face.embeddingRights(), c.rights) << c.fsType;
        EXPECT_EQ(InspectorSections::licenseSymbol(face.embeddingRights()), QLatin1String(c.symbol)) << c.fsType;
    }
}

TEST(InspectorSections, licenceLinkIsOfferedForWebPagesOnly)
{
    struct Case {
        std::optional<QString> address;
        bool linked;
    };
    // Only http and https addresses with a host are linked, the scheme in any case; "https:" has
    // no host and is refused, as are strings that do not parse, an empty string and no address.
    const Case cases[] = {
        { QStringLiteral("https://openfontlicense.org"), true },
        { QStringLiteral("http://scripts.sil.org/OFL"), true },
        { QStringLiteral("HTTPS://Example.com/licence?x=1"), true },
        // The desktop's URL handler would run programs for these.
        { QStringLiteral("file:///usr/share/applications/xterm.desktop"), false },
        { QStringLiteral("javascript:alert(1)"), false },
        { QStringLiteral("glyphora-custom://open"), false },
        { QStringLiteral("ftp://example.com/licence.txt"), false },
        { QStringLiteral("/usr/share/doc/licence.txt"), false },
        { QStringLiteral("https:"), false },
        // Does not parse.
        { QStringLiteral("https://exa mple.com"), false },
        { QStringLiteral("http://[::1"), false },
        { QString(), false },
        { std::nullopt, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.value_or(QStringLiteral("(none)")).toStdString());
        const std::optional<QUrl> link = InspectorSections::licenseLink(c.address);
        EXPECT_EQ(link.has_value(), c.linked);
        if (link) {
            // An offered link is the address as QUrl reads it, unchanged.
            EXPECT_EQ(link->toString(), QUrl(*c.address).toString());
        }
    }
}

TEST(InspectorSections, columnAndActivationTable)
{
    using State = LibraryState::ActivationState;
    const FontRecord plain = library_test::record({ .family = QStringLiteral("Probe") });
    FontRecord variable = plain;
    variable.isVariable = true;
    // The same record three times is enough: these cases depend only on how many faces the family
    // holds.
    const FontFamily single { QStringLiteral("Probe"), { plain } };
    const FontFamily trio { QStringLiteral("Probe"), { plain, plain, plain } };
    const WatchedFolder folder { QStringLiteral("id"), QStringLiteral("/home/me/Fonts/Studio/"), false, false };
    const WatchedFolder library { QLatin1String(WatchedFolder::kManagedLibraryId),
        QStringLiteral("/home/me/.local/share/Glyphora/Library"), false, true };

    struct ColumnCase {
        const char* name;
        FontRecord face;
        std::optional<FontFamily> family;
        State state;
        InspectorSections::Column column;
    };
    // In these cases the first flag is set for inactive and partial states but not system; the
    // second only for the three-face family; the third only for the variable face, and all are
    // false when the family is missing.
    const ColumnCase columns[] = {
        { "family missing", plain, std::nullopt, State::system, { false, false, false } },
        { "system family of three faces", plain, trio, State::system, { false, true, false } },
        { "single face, inactive", plain, single, State::inactive, { true, false, false } },
        { "partly active, variable", variable, trio, State::partial, { true, true, true } },
    };
    for (const ColumnCase& c : columns) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InspectorSections::column(c.face, c.family, c.state), c.column);
    }

    struct ActivationCase {
        const char* name;
        State state;
        std::optional<WatchedFolder> folder;
        qsizetype inactiveFaces;
        InspectorSections::Activation shown;
    };
    const QString on = QStringLiteral("Active dans toutes les apps");
    const QString off = QStringLiteral("Inactive : visible dans Glyphora seulement");
    // The partial text counts the inactive faces (2 here). The folder shows by its last path
    // component even with a trailing slash ("Studio"), the managed library by its own name, a face
    // outside every folder by none. Only the inactive managed-library case sets the last flag.
    const ActivationCase activations[] = {
        { "partial: on, says how many faces are off, no hint", State::partial, folder, 2,
            { true, QStringLiteral("Partielle : 2 graisses inactives, visibles dans Glyphora seulement"),
                QStringLiteral("Dossier surveillé : Studio"), false } },
        { "active, face outside the folders", State::active, std::nullopt, 0, { true, on, std::nullopt, false } },
        { "inactive in the managed library", State::inactive, library, 1,
            { false, off, QStringLiteral("Dossier surveillé : Bibliothèque Glyphora"), true } },
    };
    for (const ActivationCase& c : activations) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InspectorSections::activation(c.state, c.folder, c.inactiveFaces), c.shown);
    }
    // Zero takes the singular, "0 langue", as French does.
    EXPECT_EQ(InspectorSections::facesTitle(9), QStringLiteral("9 graisses"));
    EXPECT_EQ(InspectorSections::coverageTitle(0), QStringLiteral("Supporte 0 langue"));
}

TEST(InspectorView, chooserTable)
{
    using Kind = InspectorView::Choice::Kind;
    const SidebarSelection google = SidebarSelection::googleFonts();
    const SidebarSelection all = SidebarSelection::all();
    const FontRecord face = library_test::record({ .family = QStringLiteral("Probe") });
    const QStringList catalogue
        = { QStringLiteral("Roboto"), QStringLiteral("Caf\u00E9"), QStringLiteral("Inter"), QStringLiteral("Roboto") };

    struct Case {
        const char* name;
        SidebarSelection selection;
        std::optional<QString> googleFamily;
        QStringList names;
        std::optional<FontRecord> active;
        Kind kind;
        qsizetype index;
    };
    const Case cases[] = {
        { "Google pane, no Google family, a library face selected", google, std::nullopt, catalogue, face, Kind::face,
            -1 },
        { "Google family selected, sidebar elsewhere", all, QStringLiteral("Inter"), catalogue, face, Kind::face, -1 },
        { "Google family selected, sidebar elsewhere, nothing else", all, QStringLiteral("Inter"), catalogue,
            std::nullopt, Kind::empty, -1 },
        { "selected Google family no longer in the catalogue", google, QStringLiteral("Lato"), catalogue, face,
            Kind::face, -1 },
        { "two entries of one family: the earlier", google, QStringLiteral("Roboto"), catalogue, std::nullopt,
            Kind::google, 0 },
        { "canonically equivalent names match", google, QStringLiteral("Cafe\u0301"), catalogue, face, Kind::google,
            1 },
        { "case counts", google, QStringLiteral("inter"), catalogue, std::nullopt, Kind::empty, -1 },
        { "no catalogue yet: step 1 never matches", google, QStringLiteral("Inter"), {}, face, Kind::face, -1 },
        { "nothing selected anywhere", all, std::nullopt, catalogue, std::nullopt, Kind::empty, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InspectorView::Choice choice = InspectorView::choose(c.selection, c.googleFamily, c.names, c.active);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.googleIndex, c.index);
        // A record travels with the choice only when it is a face; google and empty choices carry
        // none.
        EXPECT_EQ(choice.record, c.kind == Kind::face ? c.active : std::nullopt);
    }
}

} // namespace
