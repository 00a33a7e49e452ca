#pragma once

#include "platform/FontRegistry.h"

#include <QCoreApplication>

#include <memory>

class RegisteredFontsNotifier;

// The font files this process sees beside the system's: previews of watched folders that no other
// program sees. They are fontconfig application fonts of the current configuration, so every FcFontList
// of the process lists them. Qt is not told of them: every sample of a face is drawn from its file by the
// face renderer, never through a QFont.
//
// A batch of files (a folder's new files) is read off the main thread, on all cores, with FreeType only:
// each member of a file becomes one pattern holding what listing the faces needs (file, face index,
// format, family and style names), made in one pass under fontconfig's lock. Nothing re-reads the files
// afterwards but a renewal of the files that changed since: a rebuilt configuration starts without application fonts,
// and a rebuild hook puts the patterns of every live registry back before the configuration is published. The current
// configuration is only changed on the main thread, where Qt reads it without our lock.
class ProcessFontRegistry final : public FontRegistry {
    Q_DECLARE_TR_FUNCTIONS(ProcessFontRegistry)
public:
    explicit ProcessFontRegistry(RegisteredFontsNotifier* notifier = nullptr);
    // Withdraws the files of this registry.
    ~ProcessFontRegistry() override;
    ProcessFontRegistry(const ProcessFontRegistry&) = delete;
    ProcessFontRegistry& operator=(const ProcessFontRegistry&) = delete;

    QCoro::Task<QList<Error>> registerFiles(QStringList paths) override;
    QCoro::Task<QList<Error>> unregisterFiles(QStringList paths) override;
    // Reads again the registered files whose size, modification time or inode changed since they were
    // read (a font rewritten in place or replaced), so that the process lists what they hold now; a file
    // that no longer reads lists no face until it is rewritten again, and is answered as an error.
    QCoro::Task<QList<Error>> renewChangedFiles(QStringList paths) override;

    // The files registered by this registry, in registration order.
    QStringList files() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    RegisteredFontsNotifier* m_notifier;
};
