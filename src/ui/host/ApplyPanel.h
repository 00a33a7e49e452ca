#pragma once

#include "bridge/HostApp.h"
#include "bridge/HostBridgeApplyResult.h"
#include "core/FontRecord.h"
#include "ui/inspector/InspectorPanels.h"

#include <QList>
#include <QSet>

#include <optional>

class HostAppIcon;
class HostBridge;
class QLabel;
class QPushButton;
class Section2;
class UserLists;

// The face inspector's "Appliquer" section: one row per host application, always all five, each a button
// that applies the inspected face to the text selected in that host. Only the hosts found running at the
// last refresh are enabled; the panel refreshes when it comes on screen and at every launch and
// termination the workspace reports, not in between. While an apply runs every row is disabled. The last
// result stays in a line of its own (green when applied, orange otherwise) until the next one replaces it;
// an applied face's family counts as recently used. It applies through the host bridge, whose hosts and
// workspace it shows.
//
// The inspector keeps one panel while the selection moves and hands it each new face. The last result
// belongs to the face it was made for: another face shows no result line, and the result comes back when
// its face is shown again, as long as no later apply has replaced it.
class ApplyPanel : public InspectorPanel {
    Q_OBJECT

public:
    static constexpr int kRowSpacing = 5;
    static constexpr int kLabelSpacing = 7;
    static constexpr int kIconSize = 16;
    static constexpr int kLineTopPadding = 2;

    ApplyPanel(HostBridge& bridge, UserLists& lists, const FontRecord& record, QWidget* parent = nullptr);

    void setRecord(const FontRecord& record) override;
    const FontRecord& record() const { return m_record; }

    // The hover-help detail of a host's row.
    static QString help(HostApp host, bool isRunning, bool isInstalled);

    // Re-reads which hosts run.
    void refreshRunning();
    const QSet<HostApp>& runningTargets() const { return m_running; }
    // The row's action: applies the face to the host.
    void apply(HostApp host);

    bool isWorking() const { return m_working; }
    const std::optional<HostBridgeApplyResult>& lastResult() const { return m_lastResult; }
    // The last result when it was made for the face shown now.
    std::optional<HostBridgeApplyResult> shownResult() const;
    Section2* section() const { return m_section; }
    QPushButton* row(HostApp host) const;
    HostAppIcon* icon(HostApp host) const;
    QLabel* arrow(HostApp host) const;
    QWidget* resultLine() const { return m_resultLine; }
    QLabel* resultIcon() const { return m_resultIcon; }
    QLabel* resultMessage() const { return m_resultMessage; }
    QLabel* hint() const { return m_hint; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Row {
        HostApp host;
        QPushButton* button;
        HostAppIcon* icon;
        QLabel* name;
        QLabel* arrow;
    };

    void buildRow(HostApp host, QWidget* parent);
    void showRows();
    void showResult();
    void finish(const HostBridgeApplyResult& result, const FontRecord& record);

    HostBridge& m_bridge;
    UserLists& m_lists;
    FontRecord m_record;
    std::optional<HostBridgeApplyResult> m_lastResult;
    QString m_resultFace; // the id of the face the last result was made for
    bool m_working = false;
    QSet<HostApp> m_running;
    QSet<HostApp> m_installed;
    QList<Row> m_rows;
    Section2* m_section;
    QWidget* m_resultLine = nullptr;
    QLabel* m_resultIcon = nullptr;
    QLabel* m_resultMessage = nullptr;
    QLabel* m_hint = nullptr;
};
