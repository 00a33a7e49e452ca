#pragma once

// What every fuzz target shares: a throw-away home (nothing of the user's is read or written), and the
// input written to a file for the readers that take a path.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fuzz {

// Points HOME and the XDG folders into a fresh folder under /tmp, once per process; the folder goes at exit
// (the replay of the committed inputs runs in every test run).
inline QString sandboxHome()
{
    static const QString home = [] {
        char pattern[] = "/tmp/glyphora-fuzz-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made) {
            static const std::string folder = made;
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            });
        }
        const QString root = QString::fromLocal8Bit(made ? made : "/tmp");
        for (const char* variable : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" }) {
            const QString folder = root + QLatin1Char('/') + QLatin1String(variable);
            QDir().mkpath(folder);
            qputenv(variable, QFile::encodeName(folder));
        }
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root + QStringLiteral("/XDG_DATA_HOME")));
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return root;
    }();
    return home;
}

// The input as a file of the sandbox, rewritten at each call.
inline QString inputFile(const uint8_t* data, size_t size, const char* name)
{
    const QString path = sandboxHome() + QLatin1Char('/') + QLatin1String(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

} // namespace fuzz
