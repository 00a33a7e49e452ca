#pragma once

#include <QFontDatabase>

// Declared before a Sandbox whose fonts reach Qt's font database as copies: once the sandbox has gone, Qt
// drops every application font and reads the configuration that is back, so that later tests of the
// process neither draw with the copies (which may then stand in for the window's font) nor with fonts
// whose files were removed.
class QtFontReset {
public:
    QtFontReset() = default;
    QtFontReset(const QtFontReset&) = delete;
    QtFontReset& operator=(const QtFontReset&) = delete;
    ~QtFontReset() { QFontDatabase::removeAllApplicationFonts(); }
};
