/*
 * Drives the image identification sheet. An image arrives from a file, the clipboard, a drop or a
 * pending prompt, and a text recognizer reads it on a work pool. The read word is then matched
 * against the library's records, plus the Google identify index's sources when Google search is
 * on. Two counters keep results in order: m_latestInput drops a file load that a later input
 * overtook, and m_generation makes progress and outcomes from an earlier start ignored. Outcomes
 * reach finish through the scheduler, and a re-match reuses the stored reading with the user's
 * corrected word, skipping recognition.
 */
#include "app/IdentifySession.h"

#include "app/AppState.h"
#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "app/LibraryState.h"
#include "app/Prompts.h"
#include "platform/FileAddresses.h"
#include "platform/Guarded.h"
#include "platform/ImageFiles.h"
#include "platform/Scheduler.h"
#include "platform/Settings.h"
#include "platform/TesseractRecognizer.h"
#include "platform/WebAddresses.h"
#include "platform/WorkPools.h"
#include "similarity/GoogleIdentifyIndex.h"

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QMimeData>
#include <QPointer>

#include <cmath>

// Carried from the worker to the main thread; an outcome without a reading is a failure whose
// message is in error.
struct IdentifySession::Outcome {
    std::optional<ImageIdentify::Reading> reading;
    QList<ImageIdentify::Match> matches;
    QString error;
    bool fromImage = false; // an analysis, not a re-match
};

namespace {

using Candidates = QList<std::shared_ptr<const FontSource>>;

// Progress comes from the comparison's workers: each report becomes a call on the main thread, where
// only the session's latest generation takes it.
ImageIdentify::ProgressHandler progressHandler(
    QPointer<IdentifySession> session, quint64 generation, std::function<void(IdentifySession&, quint64, double)> apply)
{
    // Each report posts a queued call to the application object so apply runs on the main thread;
    // the session is checked only there, because the sheet may be gone by the time the call runs.
    return [session, generation, apply](double fraction) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [session, generation, apply, fraction] {
                if (session)
                    apply(*session, generation, fraction);
            },
            Qt::QueuedConnection);
    };
}

// Loads the catalog without forcing it when it is empty, then fills the identify index from its
// cache only; nothing is built here.
QCoro::Task<> prepareGoogle(QPointer<AppState> state, QPointer<IdentifySession> session)
{
    if (!state)
        co_return;
    if (state->google().googleCatalog().isEmpty())
        co_await state->google().loadGoogleCatalog(false);
    // Closing the sheet ends this preparation.
    if (!state || !session)
        co_return;
    co_await state->google().googleIdentify().loadFromCache(state->google().googleCatalog());
}

// Unlike the preparation, building goes on after the sheet closes, since only the state is checked
// before it; once built, the session's current image is analyzed again so the new sources join the
// comparison.
QCoro::Task<> buildIndex(QPointer<AppState> state, QPointer<IdentifySession> session)
{
    if (!state)
        co_return;
    if (state->google().googleCatalog().isEmpty())
        co_await state->google().loadGoogleCatalog(false);
    if (!state)
        co_return;
    co_await state->google().googleIdentify().build(state->google().googleCatalog());
    if (session && session->image())
        session->analyze(*session->image());
}

} // namespace

// Default services: every pool, the scheduler and the recognizer fall back to the shared ones.
IdentifySession::IdentifySession(AppState& state, Settings& settings, QObject* parent)
    : IdentifySession(state, settings, Services(), parent)
{
}

IdentifySession::IdentifySession(AppState& state, Settings& settings, Services services, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_settings(settings)
    , m_recognizer(services.recognizer)
    , m_workPool(services.workPool ? services.workPool : &WorkPools::userInitiated())
    , m_matchPool(services.matchPool ? services.matchPool : &WorkPools::identification())
    , m_scheduler(services.scheduler ? services.scheduler : &realScheduler())
    , m_searchGoogle(settings.boolean(QLatin1String(kSearchGoogleKey)).value_or(false))
{
    // The shared recognizer is wrapped with a deleter that does nothing, so releasing the
    // session's pointer never deletes the shared instance.
    if (!m_recognizer)
        m_recognizer = std::shared_ptr<TextRecognizer>(&TesseractRecognizer::shared(), [](TextRecognizer*) {});
    // An image dropped on the main window while the sheet is open reaches it too.
    connect(&m_state.prompts(), &Prompts::pendingIdentifyImageChanged, this, &IdentifySession::takePendingImage);
}

IdentifySession::~IdentifySession() = default;

void IdentifySession::setSearchGoogle(bool on)
{
    // The setting is written even when the value is unchanged; only the signal is skipped.
    m_settings.setValue(QLatin1String(kSearchGoogleKey), on);
    if (on == m_searchGoogle)
        return;
    m_searchGoogle = on;
    emit searchGoogleChanged();
}

void IdentifySession::setCorrectedWord(const QString& word)
{
    if (word == m_correctedWord)
        return;
    m_correctedWord = word;
    emit correctedWordChanged();
}

// Working wins over results, and a finished reading shows results even when no match was found.
IdentifySession::Content IdentifySession::content() const
{
    if (m_working)
        return Content::working;
    if (m_reading)
        return Content::results;
    return Content::drop;
}

qint64 IdentifySession::comparisonCount() const
{
    return m_state.library().allRecords().size()
        + (m_searchGoogle ? m_state.google().googleIdentify().readyCount() : 0);
}

// A FontSource is built afresh for every library record on each call, while the Google sources are
// appended as the index holds them.
Candidates IdentifySession::candidates() const
{
    Candidates result;
    const QList<FontRecord>& records = m_state.library().allRecords();
    result.reserve(records.size());
    for (const FontRecord& record : records)
        result.append(std::make_shared<const FontSource>(record));
    if (m_searchGoogle)
        result.append(m_state.google().googleIdentify().sources());
    return result;
}

void IdentifySession::appear()
{
    // The Google preparation is not awaited, so a pending image is analyzed at once with whatever
    // sources are ready.
    prepareGoogle(QPointer<AppState>(&m_state), QPointer<IdentifySession>(this));
    takePendingImage();
}

void IdentifySession::takePendingImage()
{
    const std::optional<QImage> pending = m_state.prompts().pendingIdentifyImage();
    if (!pending)
        return;
    // Cleared before analyzing, so any later call, including one the change signal may bring,
    // finds nothing and returns.
    m_state.prompts().setPendingIdentifyImage(std::nullopt);
    analyze(*pending);
}

void IdentifySession::analyze(const QImage& image)
{
    // An unusable image only sets the error; the earlier image, reading and matches stay.
    if (!ImageFiles::isUsable(image)) {
        setError(tr("Image illisible."));
        return;
    }
    m_image = image;
    emit imageChanged();
    start(image, std::nullopt);
}

void IdentifySession::analyzeFile(const QString& path)
{
    // Whatever is asked after this file, a paste or another file, is what shows.
    const quint64 input = ++m_latestInput;
    Guarded::run(
        this, m_workPool, [path] { return ImageFiles::load(path); },
        [this, input](const ImageFiles::Loaded& loaded) {
            // Example: this load takes input 5, then a paste starts a comparison that raises
            // m_latestInput to 6; when the load returns with 5 it is dropped silently.
            if (input != m_latestInput)
                return;
            switch (loaded.refusal) {
            case ImageFiles::Refusal::none:
                analyze(*loaded.image);
                break;
            case ImageFiles::Refusal::notAnImage:
                setError(tr("Image illisible."));
                break;
            case ImageFiles::Refusal::tooLarge:
                setError(tr("Image trop grande : Glyphora lit les images jusqu'à 100 millions de pixels."));
                break;
            }
        },
        [this, input](const Guarded::Failure& failure) {
            if (input == m_latestInput)
                setError(tr("Lecture de l'image impossible : %1").arg(failure.reason));
        });
}

bool IdentifySession::analyzeData(const QMimeData& data)
{
    // The file rather than a picture beside it: its size is checked before it is decoded.
    if (const std::optional<QString> file = FileAddresses::firstLocalFile(data)) {
        analyzeFile(*file);
        return true;
    }
    if (!data.hasImage())
        return false;
    // Large images are allowed before the clipboard data is decoded.
    ImageFiles::allowLargeImages();
    const QImage image = qvariant_cast<QImage>(data.imageData());
    // A null image returns false, so paste reports that the clipboard holds no image.
    if (image.isNull())
        return false;
    analyze(image);
    return true;
}

void IdentifySession::rematch()
{
    // A re-match needs an earlier reading and a trimmed correction of at least two characters; the
    // stored reading keeps its other fields and only its word changes.
    if (!m_reading || !canRematch())
        return;
    ImageIdentify::Reading reading = *m_reading;
    reading.word = ImageIdentify::trimmedSpacesAndTabs(m_correctedWord);
    start(std::nullopt, std::move(reading));
}

void IdentifySession::start(std::optional<QImage> image, std::optional<ImageIdentify::Reading> reading)
{
    // Raising the input counter here also discards any file still loading.
    ++m_latestInput;
    const quint64 generation = ++m_generation;
    // The sheet shows a message in every state: one about an earlier input does not outlive a new comparison.
    setError(std::nullopt);
    setWorking(true);
    setProgress(0);
    // Candidates are gathered on the main thread; the worker captures them, the image and the
    // reading by copy.
    const Candidates candidates = this->candidates();
    const ImageIdentify::ProgressHandler onProgress = progressHandler(
        QPointer<IdentifySession>(this), generation, [](IdentifySession& session, quint64 from, double fraction) {
            if (from == session.m_generation)
                session.setProgress(fraction);
        });
    std::shared_ptr<TextRecognizer> recognizer = m_recognizer;
    QThreadPool* matchPool = m_matchPool;
    // Work that ended before it is awaited resumes inside this call; the scheduler takes the outcome to a
    // later turn, so what the caller sees right after starting does not depend on the machine.
    Guarded::run(
        this, m_workPool,
        [=]() mutable {
            Outcome outcome;
            outcome.fromImage = image.has_value();
            if (image) {
                ImageIdentify::ReadResult read = ImageIdentify::read(*image, *recognizer);
                // When recognition gives no reading, the outcome has none either and finish shows
                // the recognizer's error text.
                if (!read.reading) {
                    outcome.error = read.errorText;
                    return outcome;
                }
                reading = std::move(read.reading);
            }
            // For a re-match no image is given, so the reading passed in by rematch is the one
            // matched here.
            outcome.matches = ImageIdentify::match(*reading, candidates, kMatchLimit, onProgress, matchPool);
            outcome.reading = std::move(reading);
            return outcome;
        },
        [this, generation](Outcome outcome) { finishLater(generation, std::move(outcome)); },
        [this, generation](const Guarded::Failure& failure) {
            Outcome outcome;
            outcome.error = tr("Analyse de l'image impossible : %1").arg(failure.reason);
            finishLater(generation, std::move(outcome));
        });
}

void IdentifySession::finishLater(quint64 generation, Outcome outcome)
{
    // A zero delay still moves the outcome to a later turn; the weak pointer drops it if the
    // session is gone by then.
    m_scheduler->schedule(std::chrono::milliseconds(0),
        [self = QPointer<IdentifySession>(this), generation, outcome = std::move(outcome)]() mutable {
            if (self)
                self->finish(generation, std::move(outcome));
        });
}

void IdentifySession::finish(quint64 generation, Outcome outcome)
{
    // A later analysis or re-match has started since: its result is the one to show.
    if (generation != m_generation)
        return;
    // On failure the reading is cleared and working ends, so content falls back to the drop area
    // with the error shown.
    if (!outcome.reading) {
        setError(outcome.error);
        setReading(std::nullopt);
        setWorking(false);
        return;
    }
    const QString word = outcome.reading->word;
    setReading(std::move(outcome.reading));
    setMatches(outcome.matches);
    // A re-match keeps what the user typed; a new reading starts from the word read.
    if (outcome.fromImage)
        setCorrectedWord(word);
    setWorking(false);
}

void IdentifySession::reset()
{
    // The image signal fires only when there was an image, in line with the setters, which emit
    // only on a change.
    if (m_image) {
        m_image.reset();
        emit imageChanged();
    }
    setReading(std::nullopt);
    setMatches({});
    setError(std::nullopt);
    setProgress(0);
    setCorrectedWord(QString());
}

void IdentifySession::paste(const QMimeData* clipboard)
{
    // A local file counts as success before it is read, so a failure to load it arrives later
    // through analyzeFile's error.
    if (!clipboard || !analyzeData(*clipboard))
        setError(tr("Le presse-papiers ne contient pas d'image."));
}

void IdentifySession::buildGoogleIndex()
{
    buildIndex(QPointer<AppState>(&m_state), QPointer<IdentifySession>(this));
}

void IdentifySession::searchGoogleToo()
{
    setSearchGoogle(true);
    // With some Google sources already ready, only the current image is read again; otherwise the
    // index is built, and building analyzes the image again when it ends.
    if (m_state.google().googleIdentify().readyCount() > 0) {
        // The whole image is read again: the corrected word gives way to the newly read one.
        if (m_image)
            analyze(*m_image);
        return;
    }
    buildGoogleIndex();
}

void IdentifySession::open(const ImageIdentify::Match& match)
{
    const FontSource& source = *match.source;
    // A match backed by a library record is revealed in browsing; one without a record is a Google
    // family, shown in the Google Fonts sidebar.
    if (const std::optional<FontRecord>& record = source.record()) {
        m_state.browsing().reveal(*record);
    } else {
        m_state.browsing().setSidebarSelection(SidebarSelection::googleFonts());
        m_state.google().setGoogleFocusFamily(source.family());
        // The inspector shows the match, not the family inspected before.
        m_state.google().setGoogleSelectedFamily(source.family());
    }
    emit dismissRequested();
}

bool IdentifySession::correctionIsReading() const
{
    // False without a reading; otherwise true when the trimmed correction equals the word read.
    return m_reading && ImageIdentify::trimmedSpacesAndTabs(m_correctedWord) == m_reading->word;
}

bool IdentifySession::canRematch() const
{
    return ImageIdentify::characterCount(ImageIdentify::trimmedSpacesAndTabs(m_correctedWord)) >= 2;
}

int IdentifySession::percent(float score)
{
    // Example: a score of 0.876 gives 87.6, rounded to 88.
    return int(std::round(score * 100.0f));
}

std::optional<QUrl> IdentifySession::whatTheFontAddress()
{
    const QUrl address = WebAddresses::resolved(WebAddresses::myFontsSite(), QStringLiteral("/pages/whatthefont"));
    if (!address.isValid())
        return std::nullopt;
    return address;
}

void IdentifySession::setWorking(bool working)
{
    if (working == m_working)
        return;
    m_working = working;
    emit workingChanged();
}

void IdentifySession::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit progressChanged();
}

void IdentifySession::setError(const std::optional<QString>& error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

void IdentifySession::setReading(const std::optional<ImageIdentify::Reading>& reading)
{
    // Only emptiness is compared, so assigning a reading emits every time, even one equal to the
    // current one.
    if (!reading && !m_reading)
        return;
    m_reading = reading;
    emit readingChanged();
}

void IdentifySession::setMatches(const QList<ImageIdentify::Match>& matches)
{
    // As with readings, any non-empty list emits even when equal; two empty lists in a row emit
    // nothing.
    if (matches.isEmpty() && m_matches.isEmpty())
        return;
    m_matches = matches;
    emit matchesChanged();
}
