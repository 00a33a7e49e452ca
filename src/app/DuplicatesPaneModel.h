#pragma once

#include "library/DuplicateScanner.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

// The state of the duplicates pane and what it shows of a report, without widgets. It shows the intro
// until the user starts a scan, the stage texts while the scan runs, then the report. The scan runs on
// the user-initiated pool and is never cancelled, also when the pane goes away; at most one runs at a
// time. Stage texts reach the main thread each in a call of its own, so one may come after the report
// (it then changes a stage that is no longer shown). A scan that fails shows what failed, in place of the
// report, until the next scan. Every change happens on the main thread.
class DuplicatesPaneModel : public QObject {
    Q_OBJECT

public:
    using Group = DuplicateScanner::Group;
    using Kind = DuplicateScanner::Group::Kind;
    using Report = DuplicateScanner::Report;

    // Groups listed per kind section; one line counts the rest.
    static constexpr int kListedGroups = 60;
    // Unreadable paths listed; the header gives the total.
    static constexpr int kListedBroken = 30;

    enum class Shown { intro, scanning, results, failed };

    struct SummaryCell {
        Kind kind;
        int count = 0;
        QString label;
        bool flagged = false; // drawn in orange: conflicts only, and only when there is one
    };

    struct Section {
        Kind kind;
        int total = 0;
        QList<Group> listed; // the first kListedGroups, most reclaimable first
        QList<qint64> reclaimable; // the share of each listed group, each file counted once in the report
        std::optional<QString> more; // "… et N autres cas" beyond them
    };

    // Called on a worker thread; the callback may be called from there.
    using Scan = std::function<Report(const DuplicateScanner::ProgressCallback&)>;

    // Scans the program's search folders.
    explicit DuplicatesPaneModel(QObject* parent = nullptr);
    explicit DuplicatesPaneModel(Scan scan, QObject* parent = nullptr);

    const std::optional<Report>& report() const { return m_report; }
    bool scanning() const { return m_scanning; }
    const QString& stage() const { return m_stage; }
    // What the last scan's failure says, until the next scan starts.
    const std::optional<QString>& failure() const { return m_failure; }
    const QSet<QUuid>& expanded() const { return m_expanded; }
    bool isExpanded(const QUuid& group) const { return m_expanded.contains(group); }
    Shown shown() const;

    // "Lancer l'analyse" and "Relancer": starts a scan and returns at once; false while one runs.
    bool runScan();
    // Opens a closed group row, closes an open one.
    void toggle(const QUuid& group);

    // One cell per kind, in the kinds' declared order.
    static QList<SummaryCell> summaryCells(const Report& report);
    // The kinds that have groups, by severity, highest first.
    static QList<Section> sections(const Report& report);
    static QStringList listedBroken(const Report& report);
    static QString fileCountText(qsizetype files);

signals:
    void reportChanged();
    void scanningChanged();
    void stageChanged();
    void failureChanged();
    void expandedChanged();

private:
    QCoro::Task<> performScan();
    void setScanning(bool scanning);
    void setStage(const QString& stage);
    void setFailure(const std::optional<QString>& failure);

    Scan m_scan;
    std::optional<Report> m_report;
    bool m_scanning = false;
    QString m_stage;
    std::optional<QString> m_failure;
    QSet<QUuid> m_expanded;
};
