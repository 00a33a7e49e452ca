#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QThreadPool;

// Lets the window draw every character of its texts that some font of the library draws, wherever that
// font lives. Qt reads only the system's font folders (InterfaceFonts): a script that only a font of the
// user's folders covers would show as boxes in names and in what the user types. The texts the window
// shows are handed in as they change (family names as the library arrives, the sample text, a field's
// text); their characters are looked at once each, on a pool, and for those no face Qt reads maps, a
// private copy of the smallest covering file is read there (InterfaceFonts::filesCovering, readCopy) and
// given to Qt back on the main thread (InterfaceFonts::addCopies). Qt's fallback for a missing character
// then finds it among its application fonts, as it would a system font.
//
// One pass at a time: texts that come during a pass wait for the next one. A file rewritten on disk
// leaves its copy as it was; a character the copy lacks finds the file again and takes a new copy.
class InterfaceFallbacks : public QObject {
    Q_OBJECT

public:
    // The passes run on `pool` (the utility pool when none is given).
    explicit InterfaceFallbacks(QThreadPool* pool = nullptr, QObject* parent = nullptr);

    // Main thread; cheap: the characters are sorted out on the pool.
    void need(const QString& text);
    // Texts gathered on the pool (a library's names): `texts` must be safe to call from another thread.
    void need(std::function<QStringList()> texts);

    // Whether no pass runs and none waits.
    bool isIdle() const { return !m_running && m_waiting.empty(); }

signals:
    // Copies were given to Qt: what is on screen may draw more of its texts now.
    void copiesAdded(const QStringList& families);
    // A pass ended with nothing waiting.
    void idle();

private:
    void startPass();

    QThreadPool* m_pool;
    bool m_running = false;
    std::vector<std::function<QStringList()>> m_waiting;
    // Characters looked at: grows, touched only by the pass that runs (one at a time), which holds it.
    std::shared_ptr<QSet<char32_t>> m_seen = std::make_shared<QSet<char32_t>>();
};
