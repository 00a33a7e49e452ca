#pragma once

#include "adobe/AdobeFontFamily.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class Settings;

// Reads, offline and read-only, the Adobe Fonts that Creative Cloud keeps in sync: the font list
// ".c/entitlements.xml" and the entry names of the font cache ".r", both under Creative Cloud's font
// folder. Never opens a font file, never writes, never reaches the network; keeps no state.
//
// The list comes from outside, so reading it is bounded: only a regular file of at most 64 MB is read (a
// FIFO, a device or a link to one is refused before it is opened); it is read in one pass without
// building a document (FontListScanner), the document type declaration skipped and only the predefined
// and numeric character references expanded, so entity bombs and external entities do nothing, and
// neither depth nor nesting costs more than a flat list of the same size. What it gives the views is
// bounded too: a name longer than kMaximumNameLength is cut there and ends with "…" (a name of megabytes
// froze the window for tens of seconds while the pane laid it out), an id longer than kMaximumIDLength
// drops its font, and an address longer than kMaximumAddressLength is no address.
class AdobeFontsLibrary {
    Q_DECLARE_TR_FUNCTIONS(AdobeFontsLibrary)

public:
    // What the Adobe Fonts pane shows: the reason nothing can be shown, or the families (never none).
    // Deliberately without equality: every assignment of the state is news.
    class State {
    public:
        enum class Kind { unavailable, loaded };

        // The message is complete and already translated. The list path, when known, is the list that
        // was looked for.
        static State unavailable(const QString& message, const QString& listPath = {});
        static State loaded(const QList<AdobeFontFamily>& families, const QString& listPath = {});

        Kind kind() const { return m_kind; }
        bool isLoaded() const { return m_kind == Kind::loaded; }
        // Empty when loaded.
        const QString& message() const { return m_message; }
        // Empty when unavailable.
        const QList<AdobeFontFamily>& families() const { return m_families; }
        const QString& listPath() const { return m_listPath; }

    private:
        Kind m_kind = Kind::unavailable;
        QString m_message;
        QList<AdobeFontFamily> m_families;
        QString m_listPath;
    };

    static constexpr qint64 kMaximumListSize = 64 * 1024 * 1024;
    // In UTF-16 code units, the ellipsis of a cut name not counted.
    static constexpr qsizetype kMaximumNameLength = 256;
    static constexpr qsizetype kMaximumIDLength = 128;
    static constexpr qsizetype kMaximumAddressLength = 2048;
    // The user default naming a Creative Cloud font folder copied from another computer.
    static constexpr auto kFolderSettingKey = "adobeFontsFolder";

    // $XDG_DATA_HOME/Adobe/CoreSync/plugins/livetype: where Creative Cloud would sync on this computer.
    static QString defaultFontFolder();
    // The folder the user default names when it holds a non-empty text, else the default one.
    static QString fontFolder(const Settings& settings);
    static QString entitlementsPath(const QString& fontFolder);
    static QString cacheFolder(const QString& fontFolder);

    // Reads the list and the cache folder under the font folder. Never fails: every failure is an
    // unavailable state with its message. Blocks on the disk, so it runs off the main thread.
    static State load(const QString& fontFolder);

    // The Adobe Fonts search page for a text (the caller trims it and never passes an empty one).
    static std::optional<QUrl> searchURL(const QString& text);

    // The font id a cache entry name gives: ".12345.otf" and ".12345" give "12345"; a name without the
    // leading dot, or with nothing but dots after it, gives none.
    static std::optional<QString> cacheID(const QString& entryName);
    // The family name made from a family page address when the list names none: the decoded last path
    // component, split at "-", each piece starting with its first character upper-cased; empty when
    // nothing is left.
    static QString familyNameFromURL(const QUrl& url);
};
