/*
 * Builds the process's updater. The public constructors all end in the one taking a controller,
 * and controllerFor makes that controller only when the bundle names a feed. The feed address and
 * version string are read from the bundle by static helpers. observe copies the controller's flag
 * into this object's own property through a queued call.
 */
#include "app/Updater.h"

#include "app/BundleInfo.h"

#include <QPointer>

namespace {

std::unique_ptr<UpdateController> controllerFor(const BundleInfo& bundle, UpdateController::Dependencies dependencies)
{
    const QString feed = Updater::feedURL(bundle);
    // No feed means no controller, so updates stay off.
    if (feed.isEmpty())
        return nullptr;
    // The controller compares against the short version alone, without the build. A missing short
    // version becomes an empty text, which UpdateFeed reads as version 0.
    const QString version = bundle.string(QLatin1String(BundleInfo::kShortVersionKey)).value_or(QString());
    return std::make_unique<UpdateController>(feed, version, std::move(dependencies));
}

UpdateController::Dependencies programDependencies(Settings& settings)
{
    UpdateController::Dependencies dependencies;
    // Only the settings are set; the scheduler, clock, authorities and longest wait keep their
    // defaults.
    dependencies.settings = &settings;
    return dependencies;
}

} // namespace

Updater::Updater(Settings& settings, QObject* parent)
    : Updater(BundleInfo::main(), programDependencies(settings), parent)
{
}

Updater::Updater(const BundleInfo& bundle, UpdateController::Dependencies dependencies, QObject* parent)
    : Updater(bundle, controllerFor(bundle, std::move(dependencies)), parent)
{
}

Updater::Updater(const BundleInfo& bundle, std::unique_ptr<UpdateController> controller, QObject* parent)
    : QObject(parent)
    , m_feedURL(feedURL(bundle))
    , m_version(currentVersion(bundle))
    , m_controller(std::move(controller))
{
    observe();
}

Updater::~Updater() = default;

QString Updater::feedURL()
{
    return feedURL(BundleInfo::main());
}

QString Updater::feedURL(const BundleInfo& bundle)
{
    const QString feed = bundle.string(QLatin1String(BundleInfo::kUpdateFeedKey)).value_or(QString());
    qsizetype begin = 0;
    qsizetype end = feed.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(feed.at(begin)))
        ++begin;
    while (end > begin && blank(feed.at(end - 1)))
        --end;
    return feed.mid(begin, end - begin);
}

QString Updater::currentVersion()
{
    return currentVersion(BundleInfo::main());
}

QString Updater::currentVersion(const BundleInfo& bundle)
{
    const QString unknown = QStringLiteral("?");
    const QString shortVersion = bundle.string(QLatin1String(BundleInfo::kShortVersionKey)).value_or(unknown);
    const QString build = bundle.string(QLatin1String(BundleInfo::kBuildKey)).value_or(unknown);
    // For example, short version "1.4" without a build gives "1.4 (?)".
    return shortVersion + QStringLiteral(" (") + build + QLatin1Char(')');
}

void Updater::observe()
{
    if (!m_controller)
        return;
    // Direct: the handler runs on the thread that announced the change and hops to the main thread itself.
    connect(m_controller.get(), &UpdateController::canCheckForUpdatesChanged, this, &Updater::mirrorControllerFlag,
        Qt::DirectConnection);
    // Initial sync; it is queued too, which is why the mirrored flag starts false.
    mirrorControllerFlag();
}

void Updater::mirrorControllerFlag()
{
    // The value is read from the controller when the change is announced, not carried by the announcement.
    const bool can = m_controller->canCheckForUpdates();
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<Updater>(this), can] {
            // The queued call may run after the updater is deleted; the guarded pointer makes it
            // do nothing then.
            if (self)
                self->setCanCheckForUpdates(can);
        },
        Qt::QueuedConnection);
}

void Updater::setCanCheckForUpdates(bool can)
{
    // Emits only on a real change, so repeated queued values stay silent.
    if (can == m_canCheckForUpdates)
        return;
    m_canCheckForUpdates = can;
    emit canCheckForUpdatesChanged();
}
