#pragma once

#include "similarity/ImageIdentify.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class AppState;
class QMimeData;
class QThreadPool;
class Scheduler;
class Settings;
class TextRecognizer;

// The working state of the identify sheet, from the image handed in to the ranked fonts, and the sheet's
// operations; the sheet's widgets only show it and forward input. One session per opening of the sheet:
// closing the sheet drops it, and only the setting "identifySearchesGoogle" outlives it.
//
// Reading and comparing run in one background task per analysis; the main thread never waits for them.
// Each analysis and each re-match takes a new generation number, and only the latest one publishes its
// result and its progress: a slow first image can never show beside a second image pasted after it.
// The result is published by the scheduler, never inside the call that started the work: however soon
// the work ends, whoever starts an analysis sees it working until a later turn of the event loop.
class IdentifySession : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool searchGoogle READ searchGoogle WRITE setSearchGoogle NOTIFY searchGoogleChanged)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(std::optional<QString> error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString correctedWord READ correctedWord WRITE setCorrectedWord NOTIFY correctedWordChanged)

public:
    static constexpr auto kSearchGoogleKey = "identifySearchesGoogle";
    static constexpr int kMatchLimit = 12;

    enum class Content { drop, working, results };

    // What the session works with; each absent entry takes the program's own: Tesseract, the
    // user-initiated pool for the background task, the identification pool for the comparison, the
    // real scheduler for publishing results.
    struct Services {
        std::shared_ptr<TextRecognizer> recognizer;
        QThreadPool* workPool = nullptr;
        QThreadPool* matchPool = nullptr;
        Scheduler* scheduler = nullptr;
    };

    IdentifySession(AppState& state, Settings& settings, QObject* parent = nullptr);
    IdentifySession(AppState& state, Settings& settings, Services services, QObject* parent = nullptr);
    ~IdentifySession() override;

    bool searchGoogle() const { return m_searchGoogle; }
    // Stored in the user defaults at once.
    void setSearchGoogle(bool on);
    // The image of the last analysis that could start.
    const std::optional<QImage>& image() const { return m_image; }
    const std::optional<ImageIdentify::Reading>& reading() const { return m_reading; }
    const QList<ImageIdentify::Match>& matches() const { return m_matches; }
    bool working() const { return m_working; }
    double progress() const { return m_progress; }
    const std::optional<QString>& error() const { return m_error; }
    const QString& correctedWord() const { return m_correctedWord; }
    void setCorrectedWord(const QString& word);

    // Working while an analysis runs, else the results while there is a reading, else the drop zone.
    Content content() const;
    // The faces of the library, and the ready Google families while searchGoogle is on.
    qint64 comparisonCount() const;
    QList<std::shared_ptr<const FontSource>> candidates() const;

    // The sheet came on screen: prepares the Google families already in the subset cache (loading the
    // catalogue first when there is none) and analyses an image dropped on the main window.
    void appear();
    // Starts an analysis, which clears the message; a null image, or one of more than 100 million pixels,
    // only sets "Image illisible.".
    void analyze(const QImage& image);
    // A file chosen, dropped or pasted: decoded off the main thread, then analysed. A file that is not an
    // image sets "Image illisible.", one over 100 million pixels says it is too large; the sheet shows either.
    void analyzeFile(const QString& path);
    // What a drop or the clipboard carries: its first address when that names a local file (analyzeFile),
    // else its image when that decodes (analyze). False, and nothing done, when it carries neither.
    bool analyzeData(const QMimeData& data);
    // Compares the corrected word, trimmed of spaces and tabs, with the image's ink, which clears the
    // message; nothing for fewer than 2 characters.
    void rematch();
    // Back to the drop zone.
    void reset();
    // "Coller": the clipboard's content as a drop's (analyzeData), a file copied in a file manager
    // included; when it carries neither a file nor an image, says so.
    void paste(const QMimeData* clipboard);
    // Prepares the Google families, then analyses the image again with them. Runs on when the sheet closes.
    void buildGoogleIndex();
    // "Chercher aussi dans Google Fonts" under the results: turns the setting on, then analyses the image
    // again with the Google families ready, or prepares them first when none is.
    void searchGoogleToo();
    // Shows the matched font in the library or in the Google Fonts pane, then asks the sheet to close.
    void open(const ImageIdentify::Match& match);

    // The confidence label takes the place of "Relancer" while the trimmed correction is the word read.
    bool correctionIsReading() const;
    bool canRematch() const;
    // The score as a whole percentage, halves away from zero.
    static int percent(float score);
    // The WhatTheFont page; nothing when no address can be made.
    static std::optional<QUrl> whatTheFontAddress();

signals:
    void searchGoogleChanged();
    void imageChanged();
    void readingChanged();
    void matchesChanged();
    void workingChanged();
    void progressChanged();
    void errorChanged();
    void correctedWordChanged();
    void dismissRequested();

private:
    struct Outcome;
    void start(std::optional<QImage> image, std::optional<ImageIdentify::Reading> reading);
    void finishLater(quint64 generation, Outcome outcome);
    void finish(quint64 generation, Outcome outcome);
    void takePendingImage();
    void setWorking(bool working);
    void setProgress(double progress);
    void setError(const std::optional<QString>& error);
    void setReading(const std::optional<ImageIdentify::Reading>& reading);
    void setMatches(const QList<ImageIdentify::Match>& matches);

    AppState& m_state;
    Settings& m_settings;
    std::shared_ptr<TextRecognizer> m_recognizer;
    QThreadPool* m_workPool;
    QThreadPool* m_matchPool;
    Scheduler* m_scheduler;
    bool m_searchGoogle = false;
    std::optional<QImage> m_image;
    std::optional<ImageIdentify::Reading> m_reading;
    QList<ImageIdentify::Match> m_matches;
    bool m_working = false;
    double m_progress = 0;
    std::optional<QString> m_error;
    QString m_correctedWord;
    // The latest analysis or re-match: only it publishes.
    quint64 m_generation = 0;
    // The latest input, a file being read included: a file read only goes on to its analysis while
    // nothing was asked after it. Kept apart from m_generation so that a file that turns out unreadable
    // leaves the analysis under way to publish.
    quint64 m_latestInput = 0;
};
