#include "platform/InterfaceFallbacks.h"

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
    if (!text.isEmpty())
        need([text] { return QStringList { text }; });
}

void InterfaceFallbacks::need(std::function<QStringList()> texts)
{
    m_waiting.push_back(std::move(texts));
    if (!m_running)
        startPass();
}

void InterfaceFallbacks::startPass()
{
    m_running = true;
    auto work = [gather = std::exchange(m_waiting, {}), seen = m_seen] {
        QList<char32_t> characters;
        for (const auto& texts : gather) {
            for (const QString& text : texts()) {
                for (const char32_t character : text.toUcs4()) {
                    if (!seen->contains(character)) {
                        seen->insert(character);
                        characters.append(character);
                    }
                }
            }
        }
        QList<QByteArray> copies;
        if (characters.isEmpty() || WorkPools::isStopping())
            return copies;
        for (const QString& path : InterfaceFonts::filesCovering(characters)) {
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
            end();
        },
        [end](const Guarded::Failure&) { end(); });
}
