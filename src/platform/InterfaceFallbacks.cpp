/*
 * Gathers texts handed in from the main thread and runs one pass at a time on a pool: each pass
 * keeps only characters it has not seen before, asks which font files cover those no face Qt reads
 * draws, and reads copies of those files. The copies are then given to Qt and copiesAdded is
 * emitted. Passes share one Looked record through a shared pointer. Whether a pass succeeds or
 * fails, its end starts the next pass if texts waited, and otherwise emits idle.
 */
#include "platform/InterfaceFallbacks.h"

#include "platform/FontConfig.h"
#include "platform/Guarded.h"
#include "platform/InterfaceFonts.h"
#include "platform/WorkPools.h"

#include <optional>

InterfaceFallbacks::InterfaceFallbacks(QThreadPool* pool, QObject* parent)
    : QObject(parent)
    , m_pool(pool ? pool : &WorkPools::utility())
{
}

void InterfaceFallbacks::need(const QString& text)
{
    // An empty text holds no characters, so it starts no pass.
    if (!text.isEmpty())
        need([text] { return QStringList { text }; });
}

void InterfaceFallbacks::need(std::function<QStringList()> texts)
{
    m_waiting.push_back(std::move(texts));
    // While a pass runs, the texts wait; that pass's end() starts the next one.
    if (!m_running)
        startPass();
}

void InterfaceFallbacks::addDesktopFonts()
{
    Guarded::run(
        this, m_pool,
        [families = InterfaceFonts::desktopFamilies()] {
            // When the pools are stopping, nothing is read, so the callback adds no fonts.
            return WorkPools::isStopping() ? QList<QByteArray>() : InterfaceFonts::privateCopiesFor(families);
        },
        [this](const QList<QByteArray>& copies) {
            const QStringList families = InterfaceFonts::addCopies(copies);
            if (!families.isEmpty())
                emit copiesAdded(families);
        },
        [](const Guarded::Failure&) {});
}

void InterfaceFallbacks::fontsChanged()
{
    // The empty text still starts a pass, whose only effect is to recompute `again` against the
    // current configuration generation.
    need([] { return QStringList(); });
}

void InterfaceFallbacks::startPass()
{
    m_running = true;
    // The waiting texts move into the pass, leaving m_waiting empty for those that arrive during
    // it.
    auto work = [gather = std::exchange(m_waiting, {}), looked = m_looked] {
        QList<char32_t> characters;
        for (const auto& texts : gather) {
            for (const QString& text : texts()) {
                for (const char32_t character : text.toUcs4()) {
                    if (!looked->characters.contains(character)) {
                        looked->characters.insert(character);
                        characters.append(character);
                    }
                }
            }
        }
        // New characters are never among the uncovered ones, which were all looked at before.
        const bool again = !looked->uncovered.isEmpty() && looked->generation != FontConfig::generation();
        if (again)
            characters += QList<char32_t>(looked->uncovered.cbegin(), looked->uncovered.cend());
        QList<QByteArray> copies;
        if (characters.isEmpty() || WorkPools::isStopping())
            return copies;
        const InterfaceFonts::Coverage coverage = InterfaceFonts::filesCovering(characters);
        // Uncovered characters left from an older configuration keep its generation, so that the next
        // pass looks at them all.
        if (again || looked->uncovered.isEmpty())
            looked->generation = coverage.generation;
        if (again)
            looked->uncovered.clear();
        looked->uncovered.unite(QSet<char32_t>(coverage.uncovered.cbegin(), coverage.uncovered.cend()));
        for (const QString& path : coverage.files) {
            if (std::optional<QByteArray> bytes = InterfaceFonts::readCopy(path))
                copies.append(std::move(*bytes));
        }
        return copies;
    };
    auto end = [this] {
        m_running = false;
        if (!m_waiting.empty())
            startPass();
        else
            emit idle();
    };
    Guarded::run(
        this, m_pool, std::move(work),
        [this, end](const QList<QByteArray>& copies) {
            const QStringList families = InterfaceFonts::addCopies(copies);
            if (!families.isEmpty())
                emit copiesAdded(families);
            // end() runs only after the copies are added, so idle means Qt already has them.
            end();
        },
        [end](const Guarded::Failure&) { end(); });
}
