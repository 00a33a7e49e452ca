#include "similarity/FontSource.h"

#include "platform/FontFace.h"
#include "platform/PostScriptResolver.h"

#include <list>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

namespace {

std::atomic<quint64> g_nextSerial { 1 };

// A comparison opens each candidate once or twice in a row; a few faces per thread are plenty.
constexpr std::size_t kFacesPerThread = 4;

// A library face is read through FontFace, which reads only the parts of the file a drawing needs and
// never maps it: mapping and unmapping a file per candidate would serialise the workers on the kernel's
// address-space lock.
struct OpenedFace {
    quint64 serial = 0;
    std::optional<FontFace> file;
    QByteArray bytes; // a memory font's bytes; outlive the face
    FT_Face face = nullptr; // owned here only for a memory font
    hb_font_t* font = nullptr;

    OpenedFace() = default;
    OpenedFace(const OpenedFace&) = delete;
    OpenedFace& operator=(const OpenedFace&) = delete;
    ~OpenedFace()
    {
        if (font)
            hb_font_destroy(font);
        if (face && !file)
            FT_Done_Face(face);
    }
};

class ThreadFaces {
public:
    static ThreadFaces& local()
    {
        // The thread's FreeType library must outlive the faces: made first, it is destroyed last.
        FontFace::threadLibrary();
        thread_local ThreadFaces faces;
        return faces;
    }

    OpenedFace* find(quint64 serial)
    {
        for (auto it = m_faces.begin(); it != m_faces.end(); ++it) {
            if ((*it)->serial == serial) {
                m_faces.splice(m_faces.begin(), m_faces, it);
                return m_faces.front().get();
            }
        }
        return nullptr;
    }

    OpenedFace* add(std::unique_ptr<OpenedFace> face)
    {
        m_faces.push_front(std::move(face));
        while (m_faces.size() > kFacesPerThread)
            m_faces.pop_back();
        return m_faces.front().get();
    }

private:
    std::list<std::unique_ptr<OpenedFace>> m_faces;
};

std::unique_ptr<OpenedFace> openMemory(const QByteArray& bytes, long faceIndex)
{
    FT_Library library = FontFace::threadLibrary();
    if (!library || bytes.isEmpty())
        return nullptr;
    auto opened = std::make_unique<OpenedFace>();
    opened->bytes = bytes;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(opened->bytes.constData()),
            static_cast<FT_Long>(opened->bytes.size()), faceIndex, &opened->face)
        != 0) {
        opened->face = nullptr;
        return nullptr;
    }
    return opened;
}

std::unique_ptr<OpenedFace> openFile(const FaceLocation& location)
{
    std::optional<FontFace> file = FontFace::open(location);
    if (!file)
        return nullptr;
    auto opened = std::make_unique<OpenedFace>();
    opened->file = std::move(file);
    opened->face = opened->file->handle();
    return opened;
}

} // namespace

FontSource::FontSource(const FontRecord& record)
    : m_id(record.postScriptName)
    , m_family(record.family)
    , m_styleName(record.style)
    , m_record(record)
    , m_serial(g_nextSerial.fetch_add(1, std::memory_order_relaxed))
{
}

FontSource::FontSource(const QString& googleFamily, const MemoryFont& descriptor)
    : m_id(QStringLiteral("google:") + googleFamily)
    , m_family(googleFamily)
    , m_descriptor(descriptor)
    , m_serial(g_nextSerial.fetch_add(1, std::memory_order_relaxed))
{
}

std::optional<FaceLocation> FontSource::location() const
{
    std::call_once(m_resolved, [this] {
        if (m_record && !m_record->postScriptName.isEmpty())
            m_location = PostScriptResolver::shared().resolve(m_record->postScriptName, m_record->filePath);
    });
    return m_location;
}

std::optional<FaceLocation> FontSource::verifiedLocation() const
{
    if (!m_record || m_check.load(std::memory_order_acquire) != Check::accepted)
        return std::nullopt;
    return location();
}

std::optional<FontSource::ThreadFace> FontSource::open() const
{
    if (m_check.load(std::memory_order_acquire) == Check::refused)
        return std::nullopt;
    ThreadFaces& faces = ThreadFaces::local();
    if (OpenedFace* opened = faces.find(m_serial))
        return ThreadFace { opened->face, opened->font };

    std::unique_ptr<OpenedFace> opened;
    if (m_record) {
        const std::optional<FaceLocation> found = location();
        if (found && found->isValid())
            opened = openFile(*found);
        // A face of another name is a stand-in for a font that is gone: never the candidate.
        const QString name = opened ? opened->file->postScriptName() : QString();
        if (name.isEmpty() || name.compare(m_record->postScriptName, Qt::CaseInsensitive) != 0) {
            m_check.store(Check::refused, std::memory_order_release);
            return std::nullopt;
        }
    } else if (!m_descriptor.isNull()) {
        opened = openMemory(m_descriptor.bytes(), 0);
    }
    if (!opened)
        return std::nullopt;
    opened->font = hb_ft_font_create_referenced(opened->face);
    if (!opened->font)
        return std::nullopt;
    // Unhinted advances, as the outlines are drawn unhinted.
    hb_ft_font_set_load_flags(opened->font, FT_LOAD_NO_HINTING);
    opened->serial = m_serial;
    m_check.store(Check::accepted, std::memory_order_release);
    OpenedFace* kept = faces.add(std::move(opened));
    return ThreadFace { kept->face, kept->font };
}
