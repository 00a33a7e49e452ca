#pragma once

#include "platform/FontRegistry.h"

#include <QCoreApplication>

#include <memory>

class RegisteredFontsNotifier;

// The font files this process sees beside the system's: previews of watched folders that no other
// program sees. They are fontconfig application fonts of the current configuration, so every FcFontList
// of the process lists them, and they are also registered with Qt's font database so that Qt can draw
// them. A rebuilt configuration starts without application fonts; a rebuild hook puts the files of every
// live registry back before the configuration is published. Files are scanned once, off the main thread;
// their patterns are kept, so putting them back costs no file access. The current configuration is only
// changed on the main thread, where Qt reads it without our lock.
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

    // The files registered by this registry, in registration order.
    QStringList files() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    RegisteredFontsNotifier* m_notifier;
};
