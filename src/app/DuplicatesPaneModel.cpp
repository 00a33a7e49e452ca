/*
 * runScan sets the scanning flag and starts performScan. performScan runs the scan function on the
 * user-initiated pool, queues stage texts back to the main thread, and when the scan ends stores
 * the report or a failure text and then clears the flag. shown() picks the view from those fields.
 * The static helpers turn a report into summary cells, severity-ordered sections and a capped list
 * of broken paths.
 */
#include "app/DuplicatesPaneModel.h"

#include "platform/Guarded.h"
#include "platform/WorkPools.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

DuplicatesPaneModel::DuplicatesPaneModel(QObject* parent)
    : DuplicatesPaneModel(
        [](const DuplicateScanner::ProgressCallback& onProgress) { return DuplicateScanner::scan(onProgress); }, parent)
{
}

DuplicatesPaneModel::DuplicatesPaneModel(Scan scan, QObject* parent)
    : QObject(parent)
    , m_scan(std::move(scan))
{
}

DuplicatesPaneModel::Shown DuplicatesPaneModel::shown() const
{
    // Order matters: an earlier report is kept during a rescan and after a failure, so scanning
    // and failure are checked before it.
    if (m_scanning)
        return Shown::scanning;
    if (m_failure)
        return Shown::failed;
    return m_report ? Shown::results : Shown::intro;
}

bool DuplicatesPaneModel::runScan()
{
    if (m_scanning)
        return false;
    // The previous report stays until the new one replaces it; it is not shown meanwhile.
    setFailure(std::nullopt);
    setScanning(true);
    setStage(tr("Préparation…"));
    // Not awaited: the coroutine carries on by itself and runScan returns at once.
    performScan();
    return true;
}

QCoro::Task<> DuplicatesPaneModel::performScan()
{
    QPointer<DuplicatesPaneModel> self(this);
    // Each text goes to the main thread on its own, unawaited; one that arrives after this object is
    // gone is dropped there.
    const DuplicateScanner::ProgressCallback relay = [self](const QString& text) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, text] {
                if (self)
                    self->setStage(text);
            },
            Qt::QueuedConnection);
    };
    // The worker lambda captures a copy of the scan function, so on the worker thread it never
    // reads this object's members.
    return Guarded::run(
        this, &WorkPools::userInitiated(), [scan = m_scan, relay] { return scan(relay); },
        [this](Report report) {
            m_report = std::move(report);
            emit reportChanged();
            // The report is stored before scanning turns false, so a listener to scanningChanged
            // already finds the new report.
            setScanning(false);
        },
        [this](const Guarded::Failure& failure) {
            setFailure(tr("Analyse impossible : %1").arg(failure.reason));
            setScanning(false);
        });
}

void DuplicatesPaneModel::toggle(const QUuid& group)
{
    // remove() answers false when the group was not open, and the group is then opened.
    if (!m_expanded.remove(group))
        m_expanded.insert(group);
    emit expandedChanged();
}

QList<DuplicatesPaneModel::SummaryCell> DuplicatesPaneModel::summaryCells(const Report& report)
{
    QList<SummaryCell> cells;
    for (Kind kind : Group::allKinds()) {
        const int count = int(report.groupsOf(kind).size());
        cells.append({ kind, count, Group::label(kind), kind == Kind::psNameConflict && count > 0 });
    }
    return cells;
}

QList<DuplicatesPaneModel::Section> DuplicatesPaneModel::sections(const Report& report)
{
    QList<Kind> kinds = Group::allKinds();
    // stable_sort keeps kinds of equal severity in their declared order.
    std::stable_sort(
        kinds.begin(), kinds.end(), [](Kind a, Kind b) { return Group::severity(a) > Group::severity(b); });
    const QHash<QUuid, qint64> shares = report.reclaimableByGroup();
    QList<Section> result;
    for (Kind kind : kinds) {
        const QList<Group> groups = report.groupsOf(kind);
        if (groups.isEmpty())
            continue;
        // mid() caps the listed groups at kListedGroups. The reclaimable list is then filled in
        // the same order.
        Section section { kind, int(groups.size()), groups.mid(0, kListedGroups), {}, std::nullopt };
        for (const Group& group : std::as_const(section.listed))
            section.reclaimable.append(shares.value(group.id));
        // With 75 groups of a kind, 60 are listed and the line counts the other 15.
        if (groups.size() > kListedGroups)
            section.more = tr("… et %n autres cas", nullptr, static_cast<int>(groups.size() - kListedGroups));
        result.append(section);
    }
    return result;
}

QStringList DuplicatesPaneModel::listedBroken(const Report& report)
{
    return report.broken.mid(0, kListedBroken);
}

QString DuplicatesPaneModel::fileCountText(qsizetype files)
{
    return tr("%n fichiers", nullptr, static_cast<int>(files));
}

void DuplicatesPaneModel::setScanning(bool scanning)
{
    if (scanning == m_scanning)
        return;
    m_scanning = scanning;
    emit scanningChanged();
}

void DuplicatesPaneModel::setStage(const QString& stage)
{
    if (stage == m_stage)
        return;
    m_stage = stage;
    emit stageChanged();
}

void DuplicatesPaneModel::setFailure(const std::optional<QString>& failure)
{
    if (failure == m_failure)
        return;
    m_failure = failure;
    emit failureChanged();
}
