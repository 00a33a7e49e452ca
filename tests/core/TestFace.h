#pragma once

#include <QFile>
#include <QString>

#include <ft2build.h>
#include FT_FREETYPE_H

// A FreeType face opened from a file with a library of its own, released with the object.
class TestFace {
public:
    explicit TestFace(const QString& path, long faceIndex = 0)
    {
        if (FT_Init_FreeType(&m_library) != 0) {
            m_library = nullptr;
            return;
        }
        if (FT_New_Face(m_library, QFile::encodeName(path).constData(), faceIndex, &m_face) != 0)
            m_face = nullptr;
    }
    ~TestFace()
    {
        if (m_face)
            FT_Done_Face(m_face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    TestFace(const TestFace&) = delete;
    TestFace& operator=(const TestFace&) = delete;

    FT_Face face() const { return m_face; }
    explicit operator bool() const { return m_face != nullptr; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};
