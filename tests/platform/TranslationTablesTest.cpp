// The translation tables as they stand in the source tree: every text with a count has its plural forms
// in both languages, and no text shows a count without them ("1 familles"). Texts come from every part
// of the program; a failure names each text and where the sources hold it, so a new one is easy to fix
// (`tr("%n familles", nullptr, n)`, then its forms in translations/glyphora_en.ts and glyphora_fr.ts).
#include "platform/Localization.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

struct Message {
    QString context;
    QString source;
    bool numerus = false;
    QStringList forms; // numerus forms as written
    QString translation; // the plain translation
};

QString table(const char* name)
{
    return QStringLiteral(GLYPHORA_SOURCE_DIR "/translations/") + QLatin1String(name);
}

QList<Message> read(const QString& path)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            messages.append(current);
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QStringView element = xml.name();
        if (element == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (element == QLatin1String("message")) {
            current = Message {};
            current.context = context;
            current.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        } else if (element == QLatin1String("source")) {
            current.source = xml.readElementText();
        } else if (element == QLatin1String("numerusform")) {
            current.forms.append(xml.readElementText());
        } else if (element == QLatin1String("translation") && !current.numerus) {
            current.translation = xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

// Where the sources hold a text: the first line that opens a literal with the text's start, else the first
// with the longest stretch of it between placeholders (a text may be split over several literals), looked
// for first in the files named after the text's context.
QString whereIs(const Message& message)
{
    QString stretch;
    for (const QString& piece : message.source.split(QRegularExpression(QStringLiteral("%(L?[0-9]|n)"))))
        if (piece.trimmed().size() > stretch.size())
            stretch = piece.trimmed();
    const QStringList needles { QLatin1Char('"') + message.source.left(30), stretch.left(24) };
    QStringList files;
    QDirIterator walk(QStringLiteral(GLYPHORA_SOURCE_DIR "/src"), { QStringLiteral("*.cpp"), QStringLiteral("*.h") },
        QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        if (QFileInfo(path).completeBaseName().startsWith(message.context))
            files.prepend(path);
        else
            files.append(path);
    }
    for (const QString& needle : needles) {
        if (needle.trimmed().size() < 2)
            continue;
        for (const QString& path : std::as_const(files)) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QTextStream lines(&file);
            int number = 0;
            while (!lines.atEnd()) {
                ++number;
                if (lines.readLine().contains(needle))
                    return QStringLiteral("%1:%2").arg(
                        path.mid(QStringLiteral(GLYPHORA_SOURCE_DIR "/").size()), QString::number(number));
            }
        }
    }
    return QStringLiteral("(not found in src/)");
}

QString describe(const Message& message)
{
    return QStringLiteral("  \u00AB%1\u00BB (context %2) at %3\n")
        .arg(message.source, message.context, whereIs(message));
}

// A French count in a text without plural forms: a placeholder followed by a word in the plural
// ("%1 familles", "(%2 fichiers)", "%1 éléments").
bool showsACount(const QString& source)
{
    static const QRegularExpression count(QStringLiteral("%L?[1-9]\\s+[a-zà-öø-ÿ]{2,}[sx]\\b"));
    return count.match(source).hasMatch();
}

// Texts that look like counts and are not: (context, source, why).
struct NotACount {
    const char* context;
    const char* source;
    const char* why;
};
constexpr NotACount kNotCounts[] = {
    { "LibraryManagerView", "%1 supplémentaires. Vivement recommandé.", "a byte size (\"120 Mo supplémentaires\")" },
};

bool isNotACount(const Message& message)
{
    return std::any_of(std::begin(kNotCounts), std::end(kNotCounts), [&](const NotACount& entry) {
        return message.context == QLatin1String(entry.context) && message.source == QString::fromUtf8(entry.source);
    });
}

bool hasForms(const Message& message)
{
    return message.forms.size() == 2
        && std::none_of(
            message.forms.cbegin(), message.forms.cend(), [](const QString& form) { return form.isEmpty(); });
}

} // namespace

TEST(TranslationTables, everyTextWithACountHasItsPluralFormsInBothLanguages)
{
    const QList<Message> english = read(table("glyphora_en.ts"));
    const QList<Message> french = read(table("glyphora_fr.ts"));
    ASSERT_GT(english.size(), 100);

    QString withoutForms;
    QString withoutEnglishForms;
    QString withoutFrenchForms;
    for (const Message& message : english) {
        if (!message.numerus) {
            if (message.source.contains(QLatin1String("%n")) || (showsACount(message.source) && !isNotACount(message)))
                withoutForms += describe(message);
            continue;
        }
        if (!hasForms(message))
            withoutEnglishForms += describe(message);
        const bool inFrench = std::any_of(french.cbegin(), french.cend(), [&](const Message& other) {
            return other.numerus && other.context == message.context && other.source == message.source
                && hasForms(other);
        });
        if (!inFrench)
            withoutFrenchForms += describe(message);
    }
    EXPECT_TRUE(withoutForms.isEmpty())
        << "Texts that show a count without plural forms; write them with %n, tr(text, nullptr, n):\n"
        << withoutForms.toStdString();
    EXPECT_TRUE(withoutEnglishForms.isEmpty())
        << "Counts without their two English forms in translations/glyphora_en.ts:\n"
        << withoutEnglishForms.toStdString();
    EXPECT_TRUE(withoutFrenchForms.isEmpty())
        << "Counts without their two French forms (singular for 0 and 1) in translations/glyphora_fr.ts:\n"
        << withoutFrenchForms.toStdString();
}

// What the program shows: French singular for 0 and 1, English singular for 1 only.
TEST(TranslationTables, countsTakeTheirPluralFormsInEachLanguage)
{
    struct Case {
        Localization::Language language;
        int count;
        const char* shown;
    };
    const Case cases[] = {
        { Localization::Language::French, 0, "0 famille" },
        { Localization::Language::French, 1, "1 famille" },
        { Localization::Language::French, 2, "2 familles" },
        { Localization::Language::English, 0, "0 families" },
        { Localization::Language::English, 1, "1 family" },
        { Localization::Language::English, 2, "2 families" },
    };
    for (const Case& c : cases) {
        QTranslator translator;
        ASSERT_TRUE(
            translator.load(c.language == Localization::Language::French ? QStringLiteral(":/i18n/glyphora_fr.qm")
                                                                         : QStringLiteral(":/i18n/glyphora_en.qm")));
        QCoreApplication::installTranslator(&translator);
        EXPECT_EQ(
            QCoreApplication::translate("FilterBar", "%n familles", nullptr, c.count), QString::fromUtf8(c.shown));
        QCoreApplication::removeTranslator(&translator);
    }
}

// The English table is British English, as "Favourites" and "Colour Fonts" are: the badge said "Color"
// beside "Colour Fonts". Product names ("SIL Open Font License") keep their own spelling.
TEST(TranslationTables, theEnglishTableSpellsBritish)
{
    struct Spelling {
        const char* american;
        const char* british;
    };
    const Spelling spellings[] = {
        { "\\bcolor", "colour" },
        { "\\bfavorite", "favourite" },
        { "(?<!Font )\\blicense\\b", "licence (the noun)" },
        { "\\bcenter", "centre" },
        { "\\bgray\\b", "grey" },
        { "\\bcatalog\\b", "catalogue" },
        { "\\banalyz", "analys" },
        { "\\bcanceled\\b", "cancelled" },
    };
    QString found;
    for (const Message& message : read(table("glyphora_en.ts"))) {
        const QStringList texts = message.numerus ? message.forms : QStringList { message.translation };
        for (const QString& text : texts) {
            for (const Spelling& spelling : spellings) {
                const QRegularExpression american(
                    QString::fromLatin1(spelling.american), QRegularExpression::CaseInsensitiveOption);
                if (american.match(text).hasMatch())
                    found += QStringLiteral("  \u00AB%1\u00BB (context %2): %3\n")
                                 .arg(text, message.context, QString::fromLatin1(spelling.british));
            }
        }
    }
    EXPECT_TRUE(found.isEmpty()) << "American spellings in translations/glyphora_en.ts:\n" << found.toStdString();
}

// French typography read wrong in English ("DaVinci Resolve : …"), and one French text had two English
// forms ("Try again" beside "Try Again"). A text that reads differently on purpose is listed with why.
TEST(TranslationTables, theEnglishTableWritesEnglishTypographyAndOneFormPerText)
{
    struct Pattern {
        const char* expression;
        const char* what;
    };
    const Pattern french[] = {
        { "[ \\x{00A0}\\x{202F}][:;!?](\\s|$)", "a space before the punctuation" },
        { "[\\x{00AB}\\x{00BB}]", "French quotation marks" },
        { "[\\x{00A0}\\x{202F}]", "a no-break space" },
    };
    struct Deliberate {
        const char* source;
        const char* why;
    };
    const Deliberate deliberate[] = {
        { "Activée", "a feature's state (On) and a font's activation (Activated)" },
        { "Désactivée", "a feature's state (Off) and a font's deactivation (Deactivated)" },
        { "Français", "the language menu names each language in itself" },
        { "Relancer", "what runs again: a scan, a comparison" },
        { "Récentes", "a sort order (Newest) and a sidebar place (Recent)" },
        { "Nom PostScript", "a menu command (title case) and a field label (sentence case)" },
    };
    QString typography;
    QHash<QString, QStringList> formsBySource;
    for (const Message& message : read(table("glyphora_en.ts"))) {
        const QStringList texts = message.numerus ? message.forms : QStringList { message.translation };
        for (const QString& text : texts) {
            for (const Pattern& pattern : french) {
                if (QRegularExpression(QString::fromUtf8(pattern.expression)).match(text).hasMatch())
                    typography += QStringLiteral("  \u00AB%1\u00BB (context %2): %3\n")
                                      .arg(text, message.context, QString::fromLatin1(pattern.what));
            }
        }
        QStringList& forms = formsBySource[message.source];
        const QString joined = texts.join(QLatin1Char('|'));
        if (!forms.contains(joined))
            forms.append(joined);
    }
    EXPECT_TRUE(typography.isEmpty()) << "French typography in translations/glyphora_en.ts:\n"
                                      << typography.toStdString();

    QString twoForms;
    for (auto it = formsBySource.cbegin(); it != formsBySource.cend(); ++it) {
        const bool meant = std::any_of(std::begin(deliberate), std::end(deliberate),
            [&](const Deliberate& entry) { return it.key() == QString::fromUtf8(entry.source); });
        if (it.value().size() > 1 && !meant)
            twoForms += QStringLiteral("  \u00AB%1\u00BB: %2\n").arg(it.key(), it.value().join(QStringLiteral(" / ")));
    }
    EXPECT_TRUE(twoForms.isEmpty()) << "French texts with several English forms:\n" << twoForms.toStdString();
}
