/*
 * Shows the result of an image identification and rebuilds itself from the IdentifySession
 * whenever the reading, the matches or the Google search switch change. rebuild() deletes the old
 * content widget and creates it again in a fixed order: the reading block with the crop and the
 * correction field, the ranked match rows, then the WhatTheFont box. Match samples are requested
 * from a SampleRenderQueue keyed by font source id. Samples that are not ready yet reach their
 * labels later through showSample(). Edits to the corrected word only run followCorrection(), so
 * the field survives typing.
 */
#include "ui/identify/IdentifyResultsPanel.h"

#include "app/IdentifySession.h"
#include "platform/WebPages.h"
#include "render/SampleRenderQueue.h"
#include "similarity/GoogleIdentifyIndex.h"
#include "ui/identify/IdentifyWidgets.h"
#include "ui/panes/SampleLabel.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/ProminentButton.h"
#include "ui/widgets/Styles.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace IdentifyWidgets;

namespace {

// Fixed width of the rank column, so the sample column starts at the same x in every row.
constexpr int kRankWidth = 18;
// The sample label's fixed height. kSampleMaxWidth is the render width limit, and half of it (210)
// is the label's minimum width.
constexpr int kSampleHeight = 34;
constexpr int kSampleMaxWidth = 420;

// The crop, scaled to fit the panel's width and at most kCropMaxHeight high, on a faint rounded ground.
class CropView : public QWidget {
public:
    // Starts at the maximum height; resizeEvent shrinks it once the real width is known.
    CropView(const QImage& crop, QWidget* parent)
        : QWidget(parent)
        , m_crop(crop)
    {
        setObjectName(QStringLiteral("crop"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(IdentifyResultsPanel::kCropMaxHeight);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // As high as the crop drawn at the full width, up to the limit.
        if (!m_crop.isNull() && m_crop.width() > 0) {
            // Example: a 300-wide view and a 600×100 crop give ceil(300·100/600) = 50. A 200×200
            // crop gives 300, which is then clamped to 70.
            const int fitted = int(std::ceil(double(width()) * m_crop.height() / m_crop.width()));
            const int height = std::clamp(fitted, 1, IdentifyResultsPanel::kCropMaxHeight);
            // Only calls setFixedHeight when the height differs, which avoids another geometry
            // change on every resize.
            if (height != this->height())
                setFixedHeight(height);
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath path;
        // A 6 px rounded ground is filled even without a crop; the same path later clips the image
        // so its corners follow it.
        path.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(path, withAlpha(Styles::quaternaryFill(palette()), 0.4));
        if (m_crop.isNull())
            return;
        // Fits the crop inside the view and centres it. Example: a 200×200 crop in a 300×70 view
        // draws at 70×70, offset 115 px from the left.
        const QSizeF fitted = QSizeF(m_crop.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.setClipPath(path);
        painter.drawImage(target, m_crop);
    }

private:
    QImage m_crop;
};

// A result row: the whole rectangle takes the click, its labels draw themselves.
class RowButton : public QAbstractButton {
public:
    // The row takes no keyboard focus, so a click does not move focus out of the correction field.
    explicit RowButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

    // Takes its size from the child layout, because the button itself draws nothing and so has no
    // natural size.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    // QAbstractButton's paintEvent is pure virtual; this empty override leaves all drawing to the
    // child labels.
    void paintEvent(QPaintEvent*) override { }
};

// "Google Fonts" in a capsule of the tint colour.
class CapsuleBadge : public QLabel {
public:
    CapsuleBadge(const QString& text, QWidget* parent)
        : QLabel(text, parent)
    {
        setObjectName(QStringLiteral("googleBadge"));
        setTextFormat(Qt::PlainText);
        setFont(Styles::font(8.5, QFont::Medium));
        setContentsMargins(4, 1, 4, 1);
        setColour(this, Styles::accent(palette()));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    // The inner block destroys the painter before QLabel paints. The capsule is drawn first and
    // the text on top, and only one painter is active on the widget at a time.
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            const QRectF box(rect());
            // A corner radius of half the height makes both ends fully round.
            path.addRoundedRect(box, box.height() / 2, box.height() / 2);
            painter.fillPath(path, withAlpha(Styles::accent(palette()), 0.18));
        }
        QLabel::paintEvent(event);
    }
};

} // namespace

// The queue is parented to the panel, so Qt deletes it along with the panel. The default opener
// asks WebPages to open the URL, then reports whether WebPages can open it.
IdentifyResultsPanel::IdentifyResultsPanel(IdentifySession& session, FaceRenderer& renderer, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_queue(new SampleRenderQueue(renderer, nullptr, this))
    , m_openUrl([](const QUrl& url) {
        WebPages::open(url);
        return WebPages::canOpen(url);
    })
{
    setObjectName(QStringLiteral("IdentifyResultsPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(m_queue, &SampleRenderQueue::sampleReady, this, &IdentifyResultsPanel::showSample);
    // Reading, matches and Google-switch changes rebuild everything. A corrected-word change only
    // runs followCorrection, which keeps the field and its cursor in place.
    connect(&m_session, &IdentifySession::readingChanged, this, &IdentifyResultsPanel::rebuild);
    connect(&m_session, &IdentifySession::matchesChanged, this, &IdentifyResultsPanel::rebuild);
    connect(&m_session, &IdentifySession::searchGoogleChanged, this, &IdentifyResultsPanel::rebuild);
    connect(&m_session, &IdentifySession::correctedWordChanged, this, &IdentifyResultsPanel::followCorrection);
    // Builds the first state; with no reading yet, the panel stays empty.
    rebuild();
}

IdentifyResultsPanel::~IdentifyResultsPanel() = default;

// Replaces how openWhatTheFont opens the WhatTheFont address.
void IdentifyResultsPanel::setUrlOpener(UrlOpener opener)
{
    m_openUrl = std::move(opener);
}

QString IdentifyResultsPanel::rowHelp(const FontSource& source)
{
    return source.isInstalled() ? tr("Voir dans votre bibliothèque")
                                : tr("Voir dans le catalogue Google Fonts, où vous pouvez l'installer");
}

// The queue and the label map are cleared before the content is deleted, so a late sample cannot
// reach a deleted label. The accessors are reset to null so that followCorrection does nothing
// when there is no reading.
void IdentifyResultsPanel::rebuild()
{
    m_queue->clear();
    m_samples.clear();
    m_rows.clear();
    m_field = nullptr;
    m_rematch = nullptr;
    m_confidence = nullptr;
    // Deleting the content widget also deletes every row, sample label and button built by the
    // previous rebuild.
    delete m_content;
    m_content = nullptr;
    const std::optional<ImageIdentify::Reading>& reading = m_session.reading();
    if (!reading)
        return;

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("content"));
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(16);
    layout->addWidget(readingBlock(*reading));
    layout->addWidget(divider(m_content));

    auto* listHeader = new QWidget(m_content);
    auto* headerLayout = new QHBoxLayout(listHeader);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(8);
    // %n picks the plural form from the number of matches.
    auto* count = textLabel(tr("%n polices les plus proches", nullptr, int(m_session.matches().size())), kSmallCaps,
        Styles::secondaryLabel(palette()), listHeader, false, QFont::DemiBold);
    count->setObjectName(QStringLiteral("matchCount"));
    headerLayout->addWidget(count);
    // The Google button only appears while Google search is off. Clicking it turns the search on,
    // and searchGoogleChanged then rebuilds the panel without the button.
    if (!m_session.searchGoogle()) {
        QPushButton* google = smallButton(tr("Chercher aussi dans Google Fonts"), listHeader, true);
        google->setObjectName(QStringLiteral("searchGoogleButton"));
        connect(google, &QPushButton::clicked, &m_session, &IdentifySession::searchGoogleToo);
        headerLayout->addWidget(google);
    }
    headerLayout->addStretch(1);
    layout->addWidget(listHeader);

    auto* list = new QWidget(m_content);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    const QList<ImageIdentify::Match>& matches = m_session.matches();
    QStringList keys;
    // Each row is followed by a divider, the last one included. The keys are collected in rank
    // order for setVisibleItems.
    for (qsizetype i = 0; i < matches.size(); ++i) {
        QWidget* row = matchRow(matches.at(i), reading->word, int(i));
        m_rows.append(row);
        keys.append(matches.at(i).source->id());
        listLayout->addWidget(row);
        listLayout->addWidget(divider(list));
    }
    layout->addWidget(list);
    m_queue->setVisibleItems(keys);

    auto* box = new FilledBox(withAlpha(Styles::quaternaryFill(palette()), 0.3), 8, m_content);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 12, 12, 12);
    boxLayout->setSpacing(6);
    boxLayout->addWidget(elsewhereBox());
    layout->addWidget(box);
    layout->addStretch(1);

    // The panel's layout is the QVBoxLayout made in the constructor, so the cast holds.
    static_cast<QVBoxLayout*>(this->layout())->addWidget(m_content);
    // Sets the field text and chooses between the confidence label and the rematch button for the
    // new content.
    followCorrection();
}

QWidget* IdentifyResultsPanel::readingBlock(const ImageIdentify::Reading& reading)
{
    auto* block = new QWidget(m_content);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(textLabel(
        tr("CE QUE GLYPHORA A LU"), kSmallCaps, Styles::secondaryLabel(palette()), block, false, QFont::DemiBold));
    layout->addWidget(new CropView(reading.crop, block));

    auto* row = new QWidget(block);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    // The field is connected through textEdited, which fires only for user edits. The setText in
    // followCorrection therefore does not feed back into setCorrectedWord.
    m_field = new QLineEdit(m_session.correctedWord(), row);
    m_field->setObjectName(QStringLiteral("correctionField"));
    m_field->setPlaceholderText(tr("Mot lu"));
    m_field->setFont(Styles::font(Styles::kCallout, QFont::Medium));
    m_field->setFixedWidth(180);
    connect(m_field, &QLineEdit::textEdited, &m_session, &IdentifySession::setCorrectedWord);
    // Return in the field does the same as the Relancer button.
    connect(m_field, &QLineEdit::returnPressed, &m_session, &IdentifySession::rematch);
    rowLayout->addWidget(m_field);
    m_confidence = textLabel(
        ImageIdentify::Reading::label(reading.confidence()), kCaption2, Styles::secondaryLabel(palette()), row, false);
    m_confidence->setObjectName(QStringLiteral("confidence"));
    rowLayout->addWidget(m_confidence);
    m_rematch = new ProminentButton(tr("Relancer"), row);
    m_rematch->setObjectName(QStringLiteral("rematchButton"));
    connect(m_rematch, &QAbstractButton::clicked, &m_session, &IdentifySession::rematch);
    rowLayout->addWidget(m_rematch);
    QPushButton* newImage = smallButton(tr("Nouvelle image"), row);
    newImage->setObjectName(QStringLiteral("newImageButton"));
    connect(newImage, &QPushButton::clicked, &m_session, &IdentifySession::reset);
    rowLayout->addWidget(newImage);
    rowLayout->addStretch(1);
    layout->addWidget(row);

    layout->addWidget(textLabel(tr("Le texte lu est faux ? Corrigez-le ci-dessus : Glyphora redessine ce mot dans "
                                   "chaque police pour comparer."),
        kCaption2, Styles::secondaryLabel(palette()), block));
    return block;
}

void IdentifyResultsPanel::followCorrection()
{
    if (!m_field)
        return;
    // setText only runs when the text differs, because setting it moves the cursor. While the user
    // types, the session's word already equals the field.
    if (m_field->text() != m_session.correctedWord())
        m_field->setText(m_session.correctedWord());
    // While the word is still the one read, the confidence is shown; once it is corrected, the
    // rematch button takes its place.
    const bool asRead = m_session.correctionIsReading();
    m_confidence->setVisible(asRead);
    m_rematch->setVisible(!asRead);
    m_rematch->setEnabled(m_session.canRematch());
}

QWidget* IdentifyResultsPanel::matchRow(const ImageIdentify::Match& match, const QString& word, int index)
{
    // match.source is dereferenced without a check, so every match must carry a source.
    const FontSource& source = *match.source;
    auto* row = new RowButton(m_content);
    row->setObjectName(QStringLiteral("matchRow"));
    row->setProperty("sourceId", source.id());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 7, 0, 7);
    layout->setSpacing(12);

    auto* rank = textLabel(QString::number(index + 1), 10, Styles::secondaryLabel(palette()), row, false);
    rank->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rank->setFixedWidth(kRankWidth);
    layout->addWidget(rank, 0, Qt::AlignVCenter);

    auto* names = new QWidget(row);
    auto* namesLayout = new QVBoxLayout(names);
    namesLayout->setContentsMargins(0, 0, 0, 0);
    namesLayout->setSpacing(1);
    FaceRenderer::Request request;
    request.text = word;
    request.pixelSize = kSampleSize;
    request.devicePixelRatio = devicePixelRatioF();
    request.color = Styles::primaryLabel(palette());
    request.maxWidth = kSampleMaxWidth;
    bool drawable = true;
    // An installed font is drawn from its verified file location, and a Google font from its
    // in-memory descriptor. If either is missing, the row falls back to plain text.
    if (source.isInstalled()) {
        if (const std::optional<FaceLocation> location = source.verifiedLocation())
            request.face = *location;
        else
            drawable = false;
    } else {
        request.memoryFont = source.descriptor();
        drawable = !request.memoryFont.isNull();
    }
    if (drawable) {
        auto* sample = new SampleLabel(names);
        sample->setObjectName(QStringLiteral("sample"));
        sample->setFixedHeight(kSampleHeight);
        sample->setMinimumWidth(kSampleMaxWidth / 2);
        // The label is registered under the source id that showSample receives. With two matches
        // of the same id, the hash keeps the later label.
        m_samples.insert(source.id(), sample);
        // When the queue has no sample ready, the label stays blank until sampleReady delivers one
        // for this id.
        if (std::optional<FaceRenderer::Sample> ready = m_queue->sample(source.id(), request))
            sample->setSample(*ready);
        namesLayout->addWidget(sample);
    } else {
        // A candidate without a font of its own shows the word in the system font.
        auto* plain = textLabel(word, kSampleSize, Styles::primaryLabel(palette()), names, false);
        plain->setObjectName(QStringLiteral("sample"));
        namesLayout->addWidget(plain);
    }
    auto* familyRow = new QWidget(names);
    auto* familyLayout = new QHBoxLayout(familyRow);
    familyLayout->setContentsMargins(0, 0, 0, 0);
    familyLayout->setSpacing(5);
    auto* family = textLabel(source.family(), 9.5, Styles::secondaryLabel(palette()), familyRow, false);
    family->setObjectName(QStringLiteral("family"));
    familyLayout->addWidget(family);
    if (!source.isInstalled())
        familyLayout->addWidget(new CapsuleBadge(tr("Google Fonts"), familyRow));
    familyLayout->addStretch(1);
    namesLayout->addWidget(familyRow);
    layout->addWidget(names, 1);

    // Only the best match, at index 0, shows its percentage in the accent colour.
    auto* percent = textLabel(tr("%1 %").arg(IdentifySession::percent(match.score)), 10.5,
        index == 0 ? Styles::accent(palette()) : Styles::secondaryLabel(palette()), row, false);
    percent->setObjectName(QStringLiteral("percent"));
    layout->addWidget(percent, 0, Qt::AlignVCenter);

    HoverHelp::attachVerbatim(row, rowHelp(source));
    // The click is bound to a copy of the match, taken when the row is built.
    const ImageIdentify::Match kept = match;
    connect(row, &QAbstractButton::clicked, &m_session, [this, kept] { m_session.open(kept); });
    return row;
}

QWidget* IdentifyResultsPanel::elsewhereBox()
{
    auto* box = new QWidget(m_content);
    box->setObjectName(QStringLiteral("elsewhereBox"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(textLabel(
        tr("AUCUNE NE CORRESPOND ?"), kSmallCaps, Styles::secondaryLabel(palette()), box, false, QFont::DemiBold));
    layout->addWidget(textLabel(tr("Glyphora compare vos polices et le catalogue libre de Google. Une police "
                                   "commerciale vendue par une fonderie ne peut pas être reconnue ici. WhatTheFont, "
                                   "chez MyFonts, interroge leur catalogue payant."),
        kCaption2, Styles::secondaryLabel(palette()), box));
    QPushButton* whatTheFont = smallButton(tr("Copier l'image et ouvrir WhatTheFont…"), box);
    whatTheFont->setObjectName(QStringLiteral("whatTheFontButton"));
    connect(whatTheFont, &QPushButton::clicked, this, &IdentifyResultsPanel::openWhatTheFont);
    layout->addWidget(whatTheFont);
    layout->addWidget(textLabel(tr("L'image découpée est copiée dans votre presse-papiers ; c'est vous qui la déposez "
                                   "sur leur site. Glyphora n'envoie rien."),
        kCaption2, Styles::secondaryLabel(palette()), box));
    return box;
}

// Does nothing without a reading. When no WhatTheFont address is available, the clipboard is still
// filled but no page opens.
void IdentifyResultsPanel::openWhatTheFont()
{
    const std::optional<ImageIdentify::Reading>& reading = m_session.reading();
    if (!reading)
        return;
    // The crop alone, at its pixel size.
    QImage crop = reading->crop;
    crop.setDevicePixelRatio(1);
    auto* mimeData = new QMimeData;
    mimeData->setImageData(crop);
    // The clipboard takes ownership of the mime data, and its earlier content is replaced.
    QGuiApplication::clipboard()->setMimeData(mimeData);
    if (const std::optional<QUrl> address = IdentifySession::whatTheFontAddress())
        m_openUrl(*address);
}

// Keys with no label return null and are ignored, such as samples for rows from an earlier
// rebuild.
void IdentifyResultsPanel::showSample(const QString& key, const FaceRenderer::Sample& sample)
{
    if (SampleLabel* label = m_samples.value(key))
        label->setSample(sample);
}
