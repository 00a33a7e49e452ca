#include "ui/shell/LaunchNotice.h"

#include "platform/QuitSignals.h"

LaunchNotice::LaunchNotice(QuitSignals& quitSignals, QObject* parent)
    : QObject(parent)
{
    // The box runs an event loop of its own, which the application's quit does not end before the main
    // loop runs.
    connect(&quitSignals, &QuitSignals::quitRequested, this, [this] {
        m_quitRequested = true;
        if (m_box)
            m_box->reject();
    });
}

bool LaunchNotice::show(const QString& text)
{
    if (m_quitRequested)
        return false;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Glyphora"), text, QMessageBox::Ok);
    m_box = &box;
    box.exec();
    m_box = nullptr;
    return !m_quitRequested;
}
