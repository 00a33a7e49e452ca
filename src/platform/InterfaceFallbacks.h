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
// leaves its copy as it was; a character the copy lacks finds the file again and takes a new copy. A
// character no font covered is looked at again by the first pass after the program's font configuration
// changed (FontConfig::generation): a font of its script that came into the user's folders then draws it.
class InterfaceFallbacks : public QObject {
    Q_OBJECT

public:
    // The passes run on `pool` (the utility pool when none is given).
    explicit InterfaceFallbacks(QThreadPool* pool = nullptr, QObject* parent = nullptr);

    // Main thread; cheap: the characters are sorted out on the pool.
    void need(const QString& text);
    // Texts gathered on the pool (a library's names): `texts` must be safe to call from another thread.
    void need(std::function<QStringList()> texts);

    // The desktop's own fonts, where they live in the user's folders only: copied on the pool (which may
    // build the program's font configuration) and given to Qt back on the main thread. The window shows at
    // once meanwhile, in the system's fonts. Main thread.
    void addDesktopFonts();

    // The fonts the program sees changed (the library took them): a pass looks again at the characters no
    // font covered, once the configuration has changed since it last looked for them.
    void fontsChanged();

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
    // What the passes looked at, touched only by the pass that runs (one at a time), which holds it.
    struct Looked {
        QSet<char32_t> characters;
        // Those of them no file covered, looked for in the configuration of that generation.
        QSet<char32_t> uncovered;
        quint64 generation = 0;
    };
    std::shared_ptr<Looked> m_looked = std::make_shared<Looked>();
};
