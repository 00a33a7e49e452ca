#pragma once

#include "core/FontRecord.h"
#include "platform/FaceLocation.h"
#include "render/MemoryFont.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_font_t hb_font_t;

// A candidate font of identification: one face of the library (by its record) or one Google Fonts family
// (by its subset font held in memory). Immutable once made, shared by the worker threads of a comparison.
//
// A library face is found through the PostScript name resolver and refused when the face found there
// bears another PostScript name (compared without regard to case): the font is gone or replaced, and
// drawing a stand-in would score a font that is not the candidate.
class FontSource {
public:
    // A face on the calling thread: FreeType's face and HarfBuzz's font over it. Valid until the thread
    // opens a few other candidates; never handed to another thread.
    struct ThreadFace {
        FT_Face face = nullptr;
        hb_font_t* font = nullptr;
    };

    // id = the PostScript name; family and style from the record.
    explicit FontSource(const FontRecord& record);
    // id = "google:" followed by the family name; no style, no record.
    FontSource(const QString& googleFamily, const MemoryFont& descriptor);
    FontSource(const FontSource&) = delete;
    FontSource& operator=(const FontSource&) = delete;

    const QString& id() const { return m_id; }
    const QString& family() const { return m_family; }
    const QString& styleName() const { return m_styleName; }
    const std::optional<FontRecord>& record() const { return m_record; }
    bool isInstalled() const { return m_record.has_value(); }
    const MemoryFont& descriptor() const { return m_descriptor; }

    // Opens the candidate on the calling thread (kept open there for the next calls); nothing when it
    // cannot be drawn as itself. The first call for a library face may read its file: not on the main thread.
    std::optional<ThreadFace> open() const;

    // Where the renderer finds the face of a library candidate, once a worker has opened it as itself;
    // nothing before, for a refused face, and for a Google candidate (whose descriptor is the font).
    std::optional<FaceLocation> verifiedLocation() const;

private:
    enum class Check { unknown, accepted, refused };

    std::optional<FaceLocation> location() const;
    quint64 serial() const { return m_serial; }

    QString m_id;
    QString m_family;
    QString m_styleName;
    std::optional<FontRecord> m_record;
    MemoryFont m_descriptor;
    // Identifies the candidate in the per-thread caches, which outlive it (an address could be reused).
    quint64 m_serial;
    mutable std::once_flag m_resolved;
    mutable std::optional<FaceLocation> m_location;
    mutable std::atomic<Check> m_check { Check::unknown };
};
