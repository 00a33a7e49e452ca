#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

class QuitSignals;

// The boxes a launch shows before the program runs (what its claim on the data folder found). A quit
// signal closes them as it would close the program's window: a launch the desktop asks to end at
// logout never outlives it, also when the signal came while the claim was still waiting.
class LaunchNotice : public QObject {
    Q_OBJECT

public:
    explicit LaunchNotice(QuitSignals& quitSignals, QObject* parent = nullptr);

    bool quitRequested() const { return m_quitRequested; }

    // Shows the text in a warning box until the user closes it. False, without a box or as soon as the
    // signal comes, when a quit was asked for: the launch then ends.
    bool show(const QString& text);

private:
    bool m_quitRequested = false;
    QPointer<QMessageBox> m_box;
};
