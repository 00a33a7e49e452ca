#include "google/GoogleSample.h"

#include "google/GoogleSubsets.h"
#include "platform/Text.h"

#include <QSet>
#include <QTextBoundaryFinder>

namespace {

bool isTrimmed(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

const QSet<QChar>& alphabetSet()
{
    static const QSet<QChar> set = [] {
        QSet<QChar> result;
        for (const QChar c : GoogleSubsets::identificationAlphabet())
            result.insert(c);
        return result;
    }();
    return set;
}

} // namespace

namespace GoogleSample {

QString trimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool inAlphabet(const QString& text)
{
    // The alphabet is one UTF-16 unit per character, all composed: a character of the composed text
    // belongs to it only when it is a single unit of the set.
    const QString composed = Text::nfc(text);
    const QSet<QChar>& alphabet = alphabetSet();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, composed);
    qsizetype start = 0;
    while (graphemes.toNextBoundary() != -1) {
        const qsizetype end = graphemes.position();
        if (end - start != 1 || !alphabet.contains(composed.at(start)))
            return false;
        start = end;
    }
    return true;
}

QString text(const QString& previewText, const GoogleFontFamily& family)
{
    const QString sample = trimmed(previewText);
    if (sample.isEmpty() || !inAlphabet(sample))
        return family.shownName();
    return Text::nfc(sample);
}

} // namespace GoogleSample
