#pragma once

#include "adobe/AdobeFontsLibrary.h"
#include "core/FontFamily.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class LibraryState;
class QThreadPool;
class Settings;

// The Adobe Fonts side of the state. The library is what was last read of
// Creative Cloud's font list: unavailable with "Lecture de la bibliothèque
// Creative Cloud…" until the first read ends; every assignment notifies.
class AdobeFontsState : public QObject {
    Q_OBJECT

    Q_PROPERTY(AdobeFontsLibrary::State adobeLibrary READ adobeLibrary NOTIFY adobeLibraryChanged)

public:
    // Reads are run on the utility pool.
    AdobeFontsState(Settings& settings, QThreadPool* utilityPool, const LibraryState& library);

    const AdobeFontsLibrary::State& adobeLibrary() const { return m_adobeLibrary; }
    // Reads the settings file again, then the list on the utility pool; the
    // previous state stays until the result replaces it. Overlapping reloads are not merged: each assigns
    // its own result when it ends.
    QCoro::Task<> reloadAdobeLibrary();
    // The Creative Cloud font folder that reloads read: the one the user default
    // "adobeFontsFolder" names, else the usual place.
    QString adobeFontFolder() const;
    // Families with at least one font active on this computer; 0 while the
    // library is unavailable.
    qint64 adobeActiveFamilyCount() const;
    // The family's entries, in order, that Creative Cloud installed with a local
    // copy while no indexed face was read from that copy: another installed file
    // with the same PostScript name hides it.
    QList<AdobeFontEntry> adobeShadowedEntries(const AdobeFontFamily& family) const;
    // The file names of the indexed faces outside Creative Cloud's folder whose
    // family and style
    // ("Regular" for none) are those of an entry; plain order, one name per
    // matching face.
    QStringList adobeShadowingFiles(const QList<AdobeFontEntry>& entries) const;
    // The library family of an Adobe family: the one of the same name, else the
    // family of the first indexed face read from the cached copy of one of its
    // active fonts.
    std::optional<FontFamily> glyphoraFamily(const AdobeFontFamily& family) const;
    // The families the Adobe Fonts pane shows, in display order, for keyboard
    // stepping.
    const QList<AdobeFontFamily>& adobeArrowFamilies() const { return m_adobeArrowFamilies; }
    void setAdobeArrowFamilies(QList<AdobeFontFamily> families) { m_adobeArrowFamilies = std::move(families); }

signals:
    void adobeLibraryChanged();

private:
    friend struct AdobeFontsStateTestAccess;
    void setAdobeLibrary(const AdobeFontsLibrary::State& state);
    // Per record list: each Creative Cloud id a file path names after "/.r/." (up
    // to the next ".") → the index of the first record whose path names it.
    const QHash<QString, qsizetype>& adobeCachedRecords() const;
    // Per record list: "family|style" (NFC, "Regular" for no style) → the file
    // names of the records outside Creative Cloud's folder, in record order, one
    // per record.
    const QHash<QString, QStringList>& adobeStyleFiles() const;

    Settings& m_settings;
    QThreadPool* m_utilityPool;
    const LibraryState& m_library;
    AdobeFontsLibrary::State m_adobeLibrary;
    QList<AdobeFontFamily> m_adobeArrowFamilies;
    // Worked out per record list, kept with the records revision they were worked out for.
    mutable std::optional<std::pair<qint64, QHash<QString, qsizetype>>> m_adobeCachedRecords;
    mutable std::optional<std::pair<qint64, QHash<QString, QStringList>>> m_adobeStyleFiles;
};
