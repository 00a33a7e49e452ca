/*
 * Holds a fixed table of character sets and turns a face's character coverage into a 64-bit mask
 * in which bit i stands for row i. Each row has a key, a translatable label, the characters it
 * requires and a group. all builds the shared list of rows once. mask tests each row against a
 * character lookup, either one passed in or one drawn from a FreeType face's Unicode cmap. bit,
 * languages and groups read the same list by key, by mask and by group. A stored mask reads right
 * only while the table keeps its order.
 */
#include "core/ScriptCoverage.h"

#include <QCoreApplication>

#include <algorithm>

namespace ScriptCoverage {

namespace {

// One row as written in the source: label is the untranslated text marked for translation,
// required is a zero-terminated UTF-32 string, and group is a key that groupLabel turns into
// display text.
struct Row {
    const char* id;
    const char* label;
    const char32_t* required;
    const char* group;
};

// Each required text is one character per scalar value, each character once.
constexpr Row kRows[] = {
    { "latin", QT_TRANSLATE_NOOP("ScriptCoverage", "Latin de base"), U"ABCXYZabcxyz0123456789.,;:!?", "Latin" },
    { "french", QT_TRANSLATE_NOOP("ScriptCoverage", "Français"), U"àâäçéèêëîïôöùûüÿœÀÂÇÉÈÊËÎÏÔÖÙÛÜŸŒ«»", "Latin" },
    { "german", QT_TRANSLATE_NOOP("ScriptCoverage", "Allemand"), U"äöüßÄÖÜ„“", "Latin" },
    { "spanish", QT_TRANSLATE_NOOP("ScriptCoverage", "Espagnol"), U"áéíóúñüÁÉÍÓÚÑÜ¿¡", "Latin" },
    { "portuguese", QT_TRANSLATE_NOOP("ScriptCoverage", "Portugais"), U"ãõáàâéêíóôúçÃÕÁÀÂÉÊÍÓÔÚÇ", "Latin" },
    { "italian", QT_TRANSLATE_NOOP("ScriptCoverage", "Italien"), U"àèéìòùÀÈÉÌÒÙ", "Latin" },
    { "nordic", QT_TRANSLATE_NOOP("ScriptCoverage", "Scandinave"), U"åäöøæÅÄÖØÆ", "Latin" },
    { "polish", QT_TRANSLATE_NOOP("ScriptCoverage", "Polonais"), U"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ", "Latin" },
    { "czech", QT_TRANSLATE_NOOP("ScriptCoverage", "Tchèque"), U"áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ", "Latin" },
    { "hungarian", QT_TRANSLATE_NOOP("ScriptCoverage", "Hongrois"), U"áéíóöőúüűÁÉÍÓÖŐÚÜŰ", "Latin" },
    { "romanian", QT_TRANSLATE_NOOP("ScriptCoverage", "Roumain"), U"ăâîșțĂÂÎȘȚ", "Latin" },
    { "turkish", QT_TRANSLATE_NOOP("ScriptCoverage", "Turc"), U"çğıİöşüÇĞÖŞÜ", "Latin" },
    { "vietnamese", QT_TRANSLATE_NOOP("ScriptCoverage", "Vietnamien"),
        U"ăâđêôơưĂÂĐÊÔƠƯảấầẩẫậắằẳẵặẻẽếềểễệỉịỏốồổỗộớờởỡợủứừửữựỷỹ", "Latin" },
    { "baltic", QT_TRANSLATE_NOOP("ScriptCoverage", "Balte"), U"āčēģīķļņšūžĀČĒĢĪĶĻŅŠŪŽ", "Latin" },
    { "cyrillic", QT_TRANSLATE_NOOP("ScriptCoverage", "Cyrillique"),
        U"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя", "Ecritures" },
    { "greek", QT_TRANSLATE_NOOP("ScriptCoverage", "Grec"), U"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρστυφχψω",
        "Ecritures" },
    { "arabic", QT_TRANSLATE_NOOP("ScriptCoverage", "Arabe"), U"ابتثجحخدذرزسشصضطظعغفقكلمنهوي", "Ecritures" },
    { "hebrew", QT_TRANSLATE_NOOP("ScriptCoverage", "Hébreu"), U"אבגדהוזחטיכלמנסעפצקרשת", "Ecritures" },
    { "devanagari", QT_TRANSLATE_NOOP("ScriptCoverage", "Devanagari"), U"अआइईउऊकखगघचछजझटठडढतथदधनपफबभमयरलवशषसह",
        "Ecritures" },
    { "thai", QT_TRANSLATE_NOOP("ScriptCoverage", "Thaï"), U"กขคงจฉชซญฐฑฒณดตถทธนบปผฝพฟภมยรลวศษสหฬอฮ", "Ecritures" },
    { "japanese", QT_TRANSLATE_NOOP("ScriptCoverage", "Japonais (kana)"), U"あいうえおかきくけこアイウエオカキクケコ",
        "Ecritures" },
    { "korean", QT_TRANSLATE_NOOP("ScriptCoverage", "Coréen (hangul)"), U"가나다라마바사아자차카타파하", "Ecritures" },
    { "chinese", QT_TRANSLATE_NOOP("ScriptCoverage", "Chinois"), U"的一是不了人我在有他这中大来上", "Ecritures" },
    { "punctuation", QT_TRANSLATE_NOOP("ScriptCoverage", "Ponctuation fine"), U"–—‘’“”…•·†‡", "Typographie" },
    { "currency", QT_TRANSLATE_NOOP("ScriptCoverage", "Devises"), U"$€£¥¢₽₹", "Typographie" },
    { "math", QT_TRANSLATE_NOOP("ScriptCoverage", "Maths"), U"±×÷≠≤≥∞∑√∂∫π", "Typographie" },
    { "arrows", QT_TRANSLATE_NOOP("ScriptCoverage", "Flèches"), U"←→↑↓↔⇐⇒", "Typographie" },
    { "fractions", QT_TRANSLATE_NOOP("ScriptCoverage", "Fractions"), U"½¼¾⅓⅔⅛", "Typographie" },
    { "oldstyle", QT_TRANSLATE_NOOP("ScriptCoverage", "Ligatures"), U"ﬁﬂ", "Typographie" },
    { "tamil", QT_TRANSLATE_NOOP("ScriptCoverage", "Tamoul"), U"அஆஇஈஉஊகஙசஞடணதநபமயரலவழளறன", "Ecritures" },
    { "bengali", QT_TRANSLATE_NOOP("ScriptCoverage", "Bengali"), U"অআইঈউঊকখগঘচছজঝটঠডঢতথদধনপফবভমযরলশষসহ", "Ecritures" },
    { "gujarati", QT_TRANSLATE_NOOP("ScriptCoverage", "Gujarati"), U"અઆઇઈઉઊકખગઘચછજઝટઠડઢતથદધનપફબભમયરલવશષસહ",
        "Ecritures" },
    { "telugu", QT_TRANSLATE_NOOP("ScriptCoverage", "Télougou"), U"అఆఇఈఉఊకఖగఘచఛజఝటఠడఢతథదధనపఫబభమయరలవశషసహ", "Ecritures" },
    { "kannada", QT_TRANSLATE_NOOP("ScriptCoverage", "Kannada"), U"ಅಆಇಈಉಊಕಖಗಘಚಛಜಝಟಠಡಢತಥದಧನಪಫಬಭಮಯರಲವಶಷಸಹ", "Ecritures" },
    { "malayalam", QT_TRANSLATE_NOOP("ScriptCoverage", "Malayalam"), U"അആഇഈഉഊകഖഗഘചഛജഝടഠഡഢതഥദധനപഫബഭമയരലവശഷസഹ",
        "Ecritures" },
    { "gurmukhi", QT_TRANSLATE_NOOP("ScriptCoverage", "Gurmukhi"), U"ਅਆਇਈਉਊਕਖਗਘਚਛਜਝਟਠਡਢਤਥਦਧਨਪਫਬਭਮਯਰਲਵਸਹ", "Ecritures" },
    { "sinhala", QT_TRANSLATE_NOOP("ScriptCoverage", "Cingalais"), U"අආඇඈඉඊකඛගඝචඡජඣටඨඩඪතථදධනපඵබභමයරලවසහ", "Ecritures" },
    { "armenian", QT_TRANSLATE_NOOP("ScriptCoverage", "Arménien"), U"ԱԲԳԴԵԶԷԸԹԺԻԼԽԾԿՀաբգդեզէըթժիլխծկհ", "Ecritures" },
    { "georgian", QT_TRANSLATE_NOOP("ScriptCoverage", "Géorgien"), U"აბგდევზთიკლმნოპჟრსტუფქღყშჩცძწჭხჯჰ", "Ecritures" },
    { "oriya", QT_TRANSLATE_NOOP("ScriptCoverage", "Odia"), U"ଅଆଇଈଉଊକଖଗଘଚଛଜଝଟଠଡଢତଥଦଧନପଫବଭମଯରଲଶଷସହ", "Ecritures" },
    { "myanmar", QT_TRANSLATE_NOOP("ScriptCoverage", "Birman"), U"ကခဂဃငစဆဇဈညဋဌဍဎဏတထဒဓနပဖဗဘမယရလဝသဟဠအ", "Ecritures" },
    { "lao", QT_TRANSLATE_NOOP("ScriptCoverage", "Lao"), U"ກຂຄງຈສຊຍດຕຖທນບປຜຝພຟມຢຣລວຫອຮ", "Ecritures" },
    { "khmer", QT_TRANSLATE_NOOP("ScriptCoverage", "Khmer"), U"កខគឃងចឆជឈញដឋឌឍណតថទធនបផពភមយរលវសហឡអ", "Ecritures" },
};

// Bit positions stop at 63, because a mask holds 64 bits and shifting 1 by 64 or more is
// undefined. The loops below therefore give no bit to any row past the 64th.
constexpr int kMaxRows = 64;

} // namespace

const QList<Language>& all()
{
    // A function-local static is initialised once even when several threads arrive first together.
    static const QList<Language> table = [] {
        QList<Language> list;
        list.reserve(std::size(kRows));
        for (const Row& row : kRows) {
            Language language;
            language.id = QString::fromLatin1(row.id);
            // The label goes through the translator here, once, so a language change made later
            // does not reach the cached table.
            language.label = QCoreApplication::translate("ScriptCoverage", row.label);
            // Walks the UTF-32 text up to its terminating zero, one scalar value per step, so a
            // character outside the 16-bit range still counts as one entry rather than two UTF-16
            // units.
            for (const char32_t* c = row.required; *c; ++c)
                language.required.append(*c);
            language.group = QString::fromLatin1(row.group);
            list.append(std::move(language));
        }
        return list;
    }();
    return table;
}

// A row counts only when the lookup answers yes for every required character, and all_of stops at
// the first miss. For example, a face with the whole basic Latin row but no "ß" sets bit 0 but not
// bit 2 (german).
quint64 mask(const std::function<bool(char32_t)>& hasCharacter)
{
    quint64 result = 0;
    const QList<Language>& table = all();
    for (int i = 0; i < table.size() && i < kMaxRows; ++i) {
        const QList<char32_t>& required = table[i].required;
        if (std::all_of(required.begin(), required.end(), hasCharacter))
            result |= quint64(1) << i;
    }
    return result;
}

quint64 mask(FT_Face face)
{
    if (!face)
        return 0;
    // Only the face's own Unicode cmap counts; a face without one (a symbol-encoded face) covers nothing.
    const FT_CharMap previous = face->charmap;
    quint64 result = 0;
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0)
        result = mask([face](char32_t c) { return FT_Get_Char_Index(face, c) != 0; });
    // previous is null when the face had no charmap selected, and then there is nothing to
    // restore.
    if (previous && previous != face->charmap)
        FT_Set_Charmap(face, previous);
    return result;
}

// Linear search by exact key; for example, "german" is row 2 and gives 4.
std::optional<quint64> bit(const QString& id)
{
    const QList<Language>& table = all();
    for (int i = 0; i < table.size() && i < kMaxRows; ++i) {
        if (table[i].id == id)
            return quint64(1) << i;
    }
    return std::nullopt;
}

// Bits beyond the table's last row, or past the 64th, are ignored.
QList<Language> languages(quint64 mask)
{
    QList<Language> result;
    const QList<Language>& table = all();
    for (int i = 0; i < table.size() && i < kMaxRows; ++i) {
        if (mask & (quint64(1) << i))
            result.append(table[i]);
    }
    return result;
}

// Groups come in order of first appearance, not alphabetical: "Latin", then "Ecritures", then
// "Typographie". This holds because the first script row follows every Latin row and comes before
// the first typographic row.
QStringList groups()
{
    QStringList result;
    for (const Language& language : all()) {
        if (!result.contains(language.group))
            result.append(language.group);
    }
    return result;
}

// The group keys stay untranslated and unaccented in the table, and only this mapping turns them
// into translatable display names. A new group needs a branch here, or it shows its raw key.
QString groupLabel(const QString& group)
{
    if (group == QLatin1String("Latin"))
        return QCoreApplication::translate("ScriptCoverage", "Latin");
    if (group == QLatin1String("Ecritures"))
        return QCoreApplication::translate("ScriptCoverage", "Écritures");
    if (group == QLatin1String("Typographie"))
        return QCoreApplication::translate("ScriptCoverage", "Typographie");
    return group;
}

} // namespace ScriptCoverage
