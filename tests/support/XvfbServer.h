#pragma once

#include <QByteArray>
#include <QProcess>

// A private X server for one test: Xvfb on a display number it picks itself (-displayfd), without TCP,
// stopped when the object goes away. Tests that need a display start one; they skip only when the
// Xvfb program itself is absent.
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    static bool isInstalled();
    // Empty when the server did not come up.
    QByteArray displayName() const { return m_display; }
    // The environment of a program started on this display: the test's own with this display, Qt's xcb platform,
    // and Google Fonts addresses where nothing answers.
    QProcessEnvironment programEnvironment() const;

private:
    QProcess m_process;
    QByteArray m_display;
};
