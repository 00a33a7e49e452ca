// Reading a word from an image: recognition, the choice of the word, the crop and its ink grids.
#include "similarity/ImageIdentify.h"

#include "platform/GreyImage.h"
#include "platform/TextRecognizer.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

namespace {

// Grapheme cluster boundaries of the text, from 0 to its length.
QList<qsizetype> clusterBoundaries(const QString& text)
{
    // Boundaries are UTF-16 offsets, so a count is their number minus one: for "e" followed by a
    // combining acute the list is 0, 2, which is one character.
    QList<qsizetype> boundaries;
    // An empty text yields the single boundary 0, so it counts as 0 characters, and ICU is not
    // opened.
    if (text.isEmpty()) {
        boundaries.append(0);
        return boundaries;
    }
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* iterator = ubrk_open(
        UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status) || !iterator) {
        // Without ICU's rules, one UTF-16 unit per character is the closest guess.
        for (qsizetype i = 0; i <= text.size(); ++i)
            boundaries.append(i);
        return boundaries;
    }
    // ubrk_first gives 0, then ubrk_next walks each following boundary up to the text's length
    // before returning UBRK_DONE.
    for (int32_t position = ubrk_first(iterator); position != UBRK_DONE; position = ubrk_next(iterator))
        boundaries.append(position);
    ubrk_close(iterator);
    return boundaries;
}

char32_t firstCodePoint(const QString& text, qsizetype start)
{
    const QChar unit = text.at(start);
    // A high surrogate followed by a low one is joined into one code point; a lone surrogate is
    // returned as its own unit.
    if (unit.isHighSurrogate() && start + 1 < text.size() && text.at(start + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(unit, text.at(start + 1));
    return unit.unicode();
}

bool isLetter(char32_t codePoint)
{
    // ICU's Alphabetic property covers letters of any script, but not digits, spaces or
    // punctuation, which therefore split words.
    return u_hasBinaryProperty(static_cast<UChar32>(codePoint), UCHAR_ALPHABETIC);
}

// Every cell becomes the mean of the cells of its 3 × 3 neighbourhood that lie inside the grid (9 inside,
// 6 along an edge, 4 in a corner). Summed row-wise then column-wise; columns whose neighbourhood holds no
// ink stay 0 without being visited (a word grid is mostly empty to the right of the word).
void blur(std::vector<float>& grid, int rows, int columns)
{
    // After this pass, used is one past the rightmost non-zero column over all rows, so every
    // column from used onward is zero in every row.
    int used = 0;
    for (int r = 0; r < rows; ++r) {
        const float* row = grid.data() + std::size_t(r) * columns;
        for (int c = columns - 1; c >= used; --c) {
            if (row[c] != 0) {
                used = c + 1;
                break;
            }
        }
    }
    // Column used can gain ink from its left neighbour, so the blur covers one column more. For
    // example, 10 columns with ink last in column 3 give used 4 and end 5, and columns 5 to 9 stay
    // 0. end is 0 only when the grid has no columns.
    const int end = std::min(columns, used + 1);
    if (end == 0)
        return;
    std::vector<float> across(std::size_t(rows) * end);
    for (int r = 0; r < rows; ++r) {
        const float* in = grid.data() + std::size_t(r) * columns;
        float* out = across.data() + std::size_t(r) * end;
        for (int c = 0; c < end; ++c)
            out[c] = (c > 0 ? in[c - 1] : 0.0f) + in[c] + (c + 1 < columns ? in[c + 1] : 0.0f);
    }
    // The vertical pass reads only the row sums in across, so writing results back into grid never
    // feeds blurred cells into their neighbours.
    for (int r = 0; r < rows; ++r) {
        const float* above = r > 0 ? across.data() + std::size_t(r - 1) * end : nullptr;
        const float* middle = across.data() + std::size_t(r) * end;
        const float* below = r + 1 < rows ? across.data() + std::size_t(r + 1) * end : nullptr;
        const int rowCount = 1 + (above != nullptr) + (below != nullptr);
        float* out = grid.data() + std::size_t(r) * columns;
        for (int c = 0; c < end; ++c) {
            // The divisor counts the cells that lie inside the grid: 2 rows × 2 columns = 4 in a
            // corner, 6 along an edge, 9 inside.
            const int count = rowCount * (1 + (c > 0) + (c + 1 < columns));
            const float sum = (above ? above[c] : 0.0f) + middle[c] + (below ? below[c] : 0.0f);
            out[c] = sum / float(count);
        }
    }
}

// The mean of the map over rows [y0, y1) and columns [x0, x1).
float mean(const float* map, int width, int y0, int y1, int x0, int x1)
{
    float sum = 0;
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        const float* row = map + std::size_t(y) * width;
        for (int x = x0; x < x1; ++x)
            sum += row[x];
        // Each row adds its column count, so an empty range in either direction leaves count at 0
        // and returns 0 instead of dividing by zero.
        count += std::max(0, x1 - x0);
    }
    return count > 0 ? sum / float(count) : 0.0f;
}

// Cells of side s over the map, from (left, top); a row stops at the first column starting past `last`
// or outside the map.
void sample(const float* map, int width, int height, int top, int left, int last, float side, int columns,
    std::vector<float>& grid)
{
    for (int r = 0; r < ImageIdentify::kRows; ++r) {
        const int y0 = top + int(std::floor(float(r) * side));
        // Each cell spans at least one pixel even when side is below 1, and is clipped at the
        // map's bottom. With side 2.5 and top 0, row 0 covers y 0–1 and row 1 covers y 2–4.
        const int y1 = std::min(std::max(top + int(std::floor(float(r + 1) * side)), y0 + 1), height);
        // Rows that would start below the map keep the values the caller filled in.
        if (y0 >= height)
            break;
        for (int c = 0; c < columns; ++c) {
            const int x0 = left + int(std::floor(float(c) * side));
            const int x1 = std::min(std::max(left + int(std::floor(float(c + 1) * side)), x0 + 1), width);
            // x0 > last ends the row once a cell would start past the ink's right edge, and later
            // cells keep their initial value.
            if (x0 > last || x0 >= width)
                break;
            grid[std::size_t(r) * columns + c] = mean(map, width, y0, y1, x0, x1);
        }
    }
}

} // namespace

ImageIdentify::Reading::Confidence ImageIdentify::Reading::confidence() const
{
    // Tiers by grapheme count: up to 2 is tooShort, 3–4 low, 5–6 medium, and 7 or more good. For
    // example, "chat" (4) is low and "bonjour" (7) is good.
    const qsizetype characters = characterCount(word);
    if (characters <= 2)
        return Confidence::tooShort;
    if (characters <= 4)
        return Confidence::low;
    if (characters <= 6)
        return Confidence::medium;
    return Confidence::good;
}

QString ImageIdentify::Reading::label(Confidence confidence)
{
    // good leaves the switch and takes the text after it, which also serves any value the cases do
    // not list.
    switch (confidence) {
    case Confidence::tooShort:
        return tr("Mot trop court pour conclure");
    case Confidence::low:
        return tr("Confiance faible");
    case Confidence::medium:
        return tr("Confiance moyenne");
    case Confidence::good:
        break;
    }
    return tr("Bonne confiance");
}

QString ImageIdentify::errorDescription(IdentifyError error)
{
    // unusable falls through to the final message, as does any value not listed.
    switch (error) {
    case IdentifyError::noText:
        return tr("Aucun texte détecté dans l'image.");
    case IdentifyError::unusable:
        break;
    }
    return tr("Le texte détecté n'est pas assez net ou assez contrasté pour être comparé.");
}

qsizetype ImageIdentify::characterCount(const QString& text)
{
    // This is a grapheme count, so a base letter with combining marks counts once, and an empty
    // text gives 0.
    return clusterBoundaries(text).size() - 1;
}

QString ImageIdentify::trimmedSpacesAndTabs(const QString& text)
{
    // Only spaces and tabs are stripped; newlines and other whitespace at the ends remain. A text
    // made only of blanks gives an empty string.
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QList<ImageIdentify::Word> ImageIdentify::words(const QString& line)
{
    QList<Word> result;
    const QList<qsizetype> boundaries = clusterBoundaries(line);
    std::optional<Word> current;
    // The loop walks grapheme clusters, and a cluster is a letter when its first code point is
    // Alphabetic, so accents combined with a letter stay in the word. In "l'été 42" the apostrophe
    // ends "l" (1 character) and the space ends "été" (3), while the digits form no word.
    for (qsizetype i = 0; i + 1 < boundaries.size(); ++i) {
        const qsizetype start = boundaries.at(i);
        const qsizetype end = boundaries.at(i + 1);
        if (isLetter(firstCodePoint(line, start))) {
            if (!current)
                current = Word { start, 0, 0 };
            // length is in UTF-16 units, from the word's start to the end of its latest letter
            // cluster; characters counts clusters.
            current->length = end - current->start;
            ++current->characters;
        } else if (current) {
            result.append(*current);
            current.reset();
        }
    }
    // A word that runs to the line's end has no non-letter after it to close it.
    if (current)
        result.append(*current);
    return result;
}

ImageIdentify::ReadResult ImageIdentify::read(const QImage& picture, TextRecognizer& recognizer)
{
    // Errors raised here carry their kind and its description, and no reading.
    const auto failure = [](IdentifyError error) {
        return ReadResult { std::nullopt, error, errorDescription(error) };
    };
    // Recognition, the crop shown to the user and its ink all see the picture as it looks, not the
    // black that transparent pixels hold.
    const QImage image = GreyImage::flattened(picture);
    const TextRecognizer::Result recognised = recognizer.recognize(image);
    // A recogniser error passes its own message through, with no IdentifyError kind.
    if (recognised.error)
        return ReadResult { std::nullopt, std::nullopt, *recognised.error };
    if (recognised.lines.isEmpty())
        return failure(IdentifyError::noText);

    QString allText;
    QString chosen;
    qsizetype chosenCharacters = 0;
    QRectF chosenBox;
    for (const TextRecognizer::Line& line : recognised.lines) {
        // Each line is added with a trailing space; the whole text is trimmed when the reading is
        // built.
        allText += line.text + QLatin1Char(' ');
        for (const Word& word : words(line.text)) {
            // Across all lines, this keeps the first word with strictly the most characters, and
            // at least 3; a later word of equal length does not replace it.
            if (word.characters < 3 || word.characters <= chosenCharacters)
                continue;
            const QString text = line.text.mid(word.start, word.length);
            const qsizetype found = line.text.indexOf(text, 0, Qt::CaseSensitive);
            const std::optional<QRectF> box = line.box(found, text.size());
            // A word the recogniser cannot place is passed over, and any word chosen earlier stays
            // chosen.
            if (!box)
                continue;
            chosen = text;
            chosenCharacters = word.characters;
            chosenBox = *box;
        }
    }
    // No line held a placeable word of 3 or more letters.
    if (chosen.isEmpty())
        return failure(IdentifyError::noText);

    // Margins around the box: 4 % of its width on each side, 12 % of its height above and below.
    const double marginX = chosenBox.width() * 0.04;
    const double marginY = chosenBox.height() * 0.12;
    // The box is in coordinates from 0 to 1 over the image with y growing upward, hence the flip
    // when top is computed below.
    const double minX = chosenBox.left() - marginX;
    const double maxX = chosenBox.right() + marginX;
    const double minY = chosenBox.top() - marginY; // the box's bottom edge: its origin is at the bottom left
    const double maxY = chosenBox.bottom() + marginY;
    const double width = image.width();
    const double height = image.height();
    const double left = minX * width;
    // Example: a 1000 × 500 image and a box at x 0.2, width 0.5, y 0.3, height 0.1 give margins of
    // 0.02 and 0.012. That yields left 180, top (1 − 0.412) × 500 = 294, right 720 and bottom 356.
    const double top = (1.0 - maxY) * height;
    const double right = left + (maxX - minX) * width;
    const double bottom = top + (maxY - minY) * height;
    // The smallest whole-pixel rectangle that holds it, clipped to the image.
    const QRect crop = QRect(QPoint(int(std::floor(left)), int(std::floor(top))),
        QPoint(int(std::ceil(right)) - 1, int(std::ceil(bottom)) - 1))
                           .intersected(image.rect());
    // Crops under 12 × 8 pixels after clipping are refused before any ink analysis.
    if (crop.width() < 12 || crop.height() < 8)
        return failure(IdentifyError::unusable);
    const QImage cropped = image.copy(crop);
    if (cropped.isNull())
        return failure(IdentifyError::unusable);
    std::optional<Shape> shape = capture(cropped);
    if (!shape)
        return failure(IdentifyError::unusable);
    // The reading keeps the chosen word, its ink shape, the crop for display, and all the
    // recognised text with outer spaces and tabs trimmed.
    Reading reading { chosen, std::move(*shape), cropped, trimmedSpacesAndTabs(allText) };
    return ReadResult { std::move(reading), std::nullopt, QString() };
}

std::optional<ImageIdentify::Shape> ImageIdentify::capture(const QImage& crop)
{
    const int width = crop.width();
    const int height = crop.height();
    // Crops under 5 pixels on a side, or of kMaxCapturePixels pixels or more, are refused.
    if (width < 5 || height < 5 || qint64(width) * height >= kMaxCapturePixels)
        return std::nullopt;
    const QImage grey = GreyImage::overBlack(GreyImage::flattened(crop));
    if (grey.isNull())
        return std::nullopt;
    int lo = 255;
    int hi = 0;
    for (int y = 0; y < height; ++y) {
        const uchar* row = grey.constScanLine(y);
        const auto [minimum, maximum] = std::minmax_element(row, row + width);
        lo = std::min<int>(lo, *minimum);
        hi = std::max<int>(hi, *maximum);
    }
    // A spread of 20 grey levels or less is treated as too faint to hold ink.
    if (hi - lo <= 20)
        return std::nullopt;
    // The ground is judged from the top and bottom rows, which lie in the crop's margins.
    qint64 edgeSum = 0;
    for (const int y : { 0, height - 1 }) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < width; ++x)
            edgeSum += row[x];
    }
    // This is the mean grey of the top and bottom rows; edges brighter than the midpoint mean dark
    // ink on a light ground.
    const qint64 backgroundLevel = edgeSum / (2 * qint64(width));
    const int mid = (hi + lo) / 2;
    const bool lightGround = mid < backgroundLevel;
    const float background = lightGround ? float(hi) : float(lo);
    const float ink = lightGround ? float(lo) : float(hi);
    std::vector<float> map(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const uchar* row = grey.constScanLine(y);
        float* out = map.data() + std::size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            // Background maps to 0 and ink to 1, clamped in between, and the divisor is never zero
            // since hi − lo > 20. Example: lo 30, hi 230 and an edge mean of 220 give a light
            // ground, so a pixel of 130 maps to (130 − 230) / (30 − 230) = 0.5.
            const float value = (float(row[x]) - background) / (ink - background);
            out[x] = value <= 0 ? 0.0f : std::min(value, 1.0f);
        }
    }
    return analyze(map.data(), width, height);
}

std::optional<ImageIdentify::Shape> ImageIdentify::analyze(const float* map, int width, int height)
{
    if (!map || width <= 0 || height <= 0)
        return std::nullopt;
    int minX = width;
    int maxX = -1;
    int minY = height;
    int maxY = -1;
    for (int y = 0; y < height; ++y) {
        const float* row = map + std::size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            // Only cells more than half inked set the ink bounds, so faint edges and specks do not
            // widen them.
            if (row[x] > 0.5f) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    // The ink must span at least 4 pixels in both directions.
    if (maxX <= minX + 2 || maxY <= minY + 2)
        return std::nullopt;

    Shape shape;
    shape.inkHeight = maxY - minY + 1;
    // Cells are square with side inkHeight / kRows, so the rows cover the ink's height exactly and
    // the columns use the same scale.
    const float side = float(shape.inkHeight) / float(kRows);
    shape.word.assign(std::size_t(kRows) * kWordColumns, 0.0f);
    // The word grid starts at the ink's top-left corner and stops past its right edge; cells
    // further right stay 0.
    sample(map, width, height, minY, minX, maxX, side, kWordColumns, shape.word);

    // The profile sums the ink down each column of the ink box.
    std::vector<float> profile(std::size_t(maxX - minX + 1), 0.0f);
    for (int y = minY; y <= maxY; ++y) {
        const float* row = map + std::size_t(y) * width;
        for (int x = minX; x <= maxX; ++x)
            profile[std::size_t(x - minX)] += row[x];
    }
    // Columns at or below 2 % of the strongest column count as gaps between letters.
    const float threshold = 0.02f * *std::max_element(profile.begin(), profile.end());
    // A letter's column range, inclusive, counted from minX.
    struct Segment {
        int first;
        int last;
    };
    std::vector<Segment> segments;
    std::optional<int> runStart;
    const auto endRun = [&](int end) {
        // Runs shorter than 2 columns are dropped. For example, columns 0–4 above the threshold, 5
        // below, 6 above and 7 below give one segment {0, 4}, and column 6 alone is discarded.
        if (runStart && end - *runStart >= 2)
            segments.push_back({ *runStart, end - 1 });
        runStart.reset();
    };
    for (int i = 0; i < int(profile.size()); ++i) {
        if (profile[std::size_t(i)] > threshold) {
            if (!runStart)
                runStart = i;
        } else {
            endRun(i);
        }
    }
    // This closes a run that reaches the box's right edge.
    endRun(int(profile.size()));

    // Letter grids are built only when the segment count lies within [kMinLetters, kMaxLetters];
    // otherwise letters stays empty and only the word grid is kept.
    if (int(segments.size()) >= kMinLetters && int(segments.size()) <= kMaxLetters) {
        for (const Segment& segment : segments) {
            std::vector<float> letter(std::size_t(kRows) * kLetterColumns, 0.0f);
            // Each letter uses the word's top and side, so letters of different widths share one
            // vertical scale.
            sample(map, width, height, minY, minX + segment.first, std::min(minX + segment.last, maxX), side,
                kLetterColumns, letter);
            blur(letter, kRows, kLetterColumns);
            shape.letters.push_back(std::move(letter));
        }
    }
    // Both grids are blurred only after all sampling, and the map itself is never changed.
    blur(shape.word, kRows, kWordColumns);
    return shape;
}
