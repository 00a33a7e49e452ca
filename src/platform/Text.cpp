#include "platform/Text.h"

#include "platform/Localization.h"

#include <QCollator>

#include <algorithm>
#include <memory>

namespace Text {

QString nfc(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

bool canonicallyEqual(const QString& a, const QString& b)
{
    return a == b || nfc(a) == nfc(b);
}

QSet<QString> nfcSet(const QSet<QString>& texts)
{
    QSet<QString> result;
    result.reserve(texts.size());
    for (const QString& text : texts)
        result.insert(nfc(text));
    return result;
}

namespace {

// Below U+0300 every character is its own NFC form, takes part in no composition but as its first
// character, and is never reordered: where two texts first differ, characters below it on both sides
// (and the next ones as well, which could compose with them) decide their plain order as they are.
bool isStarterAt(const QString& text, qsizetype at)
{
    return at >= text.size() || text.at(at).unicode() < 0x300;
}

} // namespace

int plainCompare(const QString& a, const QString& b)
{
    // File names and most family names: no normalised copy of either is needed.
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype at = 0;
    while (at < common && a.at(at) == b.at(at))
        ++at;
    if (isStarterAt(a, at) && isStarterAt(b, at) && isStarterAt(a, at + 1) && isStarterAt(b, at + 1)) {
        if (at == a.size())
            return at == b.size() ? 0 : -1;
        if (at == b.size())
            return 1;
        return a.at(at).unicode() < b.at(at).unicode() ? -1 : 1;
    }
    const QList<uint> x = nfc(a).toUcs4();
    const QList<uint> y = nfc(b).toUcs4();
    const auto [ix, iy] = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
    if (ix == x.end())
        return iy == y.end() ? 0 : -1;
    if (iy == y.end())
        return 1;
    return *ix < *iy ? -1 : 1;
}

namespace {

// QCollator is not thread-safe, so each thread keeps one, rebuilt when the interface language changes.
// The locale is always a real one (fr_FR or en_US): under LANG=C Qt would ignore the options below.
const QCollator& collator()
{
    thread_local std::unique_ptr<QCollator> collator;
    thread_local QString localeName;
    const QLocale locale = Localization::locale();
    if (!collator || localeName != locale.name()) {
        collator = std::make_unique<QCollator>(locale);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
        collator->setNumericMode(true);
        collator->setIgnorePunctuation(false);
        localeName = locale.name();
    }
    return *collator;
}

} // namespace

int localizedCompare(const QString& a, const QString& b)
{
    const int result = collator().compare(a, b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

QCollatorSortKey localizedSortKey(const QString& text)
{
    return collator().sortKey(text);
}

void sortLocalized(QStringList& list)
{
    const QCollator& c = collator();
    std::stable_sort(
        list.begin(), list.end(), [&c](const QString& a, const QString& b) { return c.compare(a, b) < 0; });
}

QString fold(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar ch : decomposed) {
        switch (ch.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            continue;
        default:
            result.append(ch);
        }
    }
    // Full case folding: Qt folds one character to one, so "ß" and the "ﬁ" ligature would stay as they
    // are; upper-casing first spells them out ("SS", "FI") before they fold.
    return result.toUpper().toCaseFolded().normalized(QString::NormalizationForm_C);
}

QString trimmed(const QString& text)
{
    return text.trimmed();
}

} // namespace Text
