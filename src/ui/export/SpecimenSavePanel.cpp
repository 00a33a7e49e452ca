#include "ui/export/SpecimenSavePanel.h"

#include "export/SpecimenExporter.h"
#include "platform/FileManager.h"
#include "platform/Paths.h"
#include "ui/export/SpecimenExportWindow.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

namespace {

// The suffixes of the filters, in the filters' order.
const QStringList& filterSuffixes()
{
    static const QStringList suffixes { QStringLiteral("pdf"), QStringLiteral("png") };
    return suffixes;
}

// The wait cursor while the sheet is written, taken down however the writing ends.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Says where the sheet went and shows it in the file manager. A file manager that answers at once leaves
// one notice: the place, or the place with the failure to show it. One that takes its time has the place
// said at once and again from its answer (its window may have covered the first), or replaced by the
// failure.
QCoro::Task<> announceWritten(SpecimenSavePanel::Hooks hooks, QString path)
{
    if (!hooks.reveal) {
        if (hooks.notify)
            hooks.notify(SpecimenSavePanel::writtenNotice(path), false);
        co_return;
    }
    QCoro::Task<bool> revealing = hooks.reveal(path);
    if (!revealing.isReady() && hooks.notify)
        hooks.notify(SpecimenSavePanel::writtenNotice(path), false);
    const bool shown = co_await std::move(revealing);
    if (!hooks.notify)
        co_return;
    if (shown)
        hooks.notify(SpecimenSavePanel::writtenNotice(path), false);
    else
        hooks.notify(SpecimenSavePanel::notShownNotice(path), true);
}

} // namespace

SpecimenSavePanel::Hooks SpecimenSavePanel::desktopHooks(Notify notify)
{
    Hooks hooks;
    hooks.notify = std::move(notify);
    hooks.choose = [](QFileDialog& dialog) -> std::optional<QString> {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().first();
    };
    hooks.reveal = [](const QString& path) { return FileManager::reveal(path); };
    hooks.alert = [](QWidget* parent, const QString& text) {
        QMessageBox::warning(
            parent, QCoreApplication::translate("SpecimenSavePanel", "Enregistrement impossible"), text);
    };
    return hooks;
}

QString SpecimenSavePanel::failureText(const QString& path, const QString& error)
{
    return QCoreApplication::translate(
        "SpecimenSavePanel", "La planche de spécimen n'a pas pu être enregistrée dans « %1 » : %2")
        .arg(Paths::displayPath(path), error);
}

void SpecimenSavePanel::configure(QFileDialog& dialog, const QList<FontFamily>& families)
{
    dialog.setWindowTitle(QCoreApplication::translate("SpecimenSavePanel", "Enregistrer la planche de spécimen"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({ QCoreApplication::translate("SpecimenSavePanel", "Document PDF (*.pdf)"),
        QCoreApplication::translate("SpecimenSavePanel", "Image PNG (*.png)") });
    dialog.setDefaultSuffix(filterSuffixes().first());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        const qsizetype index = dialog.nameFilters().indexOf(filter);
        if (index >= 0 && index < filterSuffixes().size())
            dialog.setDefaultSuffix(filterSuffixes().at(index));
    });
    dialog.setDirectory(Paths::documentsFolder());
    // Proposed with the first filter's extension: the dialog swaps a typed name's extension for the chosen
    // filter's, and adds the default suffix only to a name without any dot, which a family name may hold.
    dialog.selectFile(SpecimenExporter::proposedName(families) + QLatin1Char('.') + filterSuffixes().first());
}

void SpecimenSavePanel::present(
    QWidget* parent, const QList<FontFamily>& families, const QString& sampleText, const Hooks& hooks)
{
    if (families.isEmpty())
        return;
    QFileDialog dialog(parent);
    configure(dialog, families);
    const std::optional<QString> path = hooks.choose ? hooks.choose(dialog) : std::nullopt;
    if (!path || path->isEmpty())
        return;
    SpecimenExporter::Written written;
    {
        WaitCursor waiting;
        written = SpecimenExporter::exportTo(families, *path, SpecimenExporter::optionsFor(sampleText));
    }
    if (!written) {
        if (hooks.alert)
            hooks.alert(parent, failureText(*path, written.error));
        return;
    }
    announceWritten(hooks, *path);
}

SpecimenExportWindow* SpecimenSavePanel::presentWithProgress(
    QWidget* parent, const QList<FontFamily>& families, const QString& sampleText, const Hooks& hooks)
{
    if (families.isEmpty())
        return nullptr;
    QFileDialog dialog(parent);
    configure(dialog, families);
    const std::optional<QString> path = hooks.choose ? hooks.choose(dialog) : std::nullopt;
    if (!path || path->isEmpty())
        return nullptr;
    auto* window = new SpecimenExportWindow(families, *path, SpecimenExporter::optionsFor(sampleText), parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &SpecimenExportWindow::finished, window,
        [hooks](SpecimenExporter::Outcome outcome, const QString& written, const QString& error) {
            if (outcome == SpecimenExporter::Outcome::written) {
                announceWritten(hooks, written);
            } else if (outcome == SpecimenExporter::Outcome::failed && hooks.notify) {
                hooks.notify(failureText(written, error), true);
            }
        });
    window->start();
    return window;
}

QString SpecimenSavePanel::writtenNotice(const QString& path)
{
    return QCoreApplication::translate("SpecimenSavePanel", "Planche de spécimen enregistrée : %1")
        .arg(Paths::displayPath(path));
}

QString SpecimenSavePanel::notShownNotice(const QString& path)
{
    return QCoreApplication::translate(
        "SpecimenSavePanel", "Planche de spécimen enregistrée : %1 (aucun gestionnaire de fichiers n'a pu l'afficher)")
        .arg(Paths::displayPath(path));
}

namespace SpecimenExporter {

void presentSavePanel(
    QWidget* parent, const QList<FontFamily>& families, const QString& sampleText, SpecimenSavePanel::Notify notify)
{
    SpecimenSavePanel::present(parent, families, sampleText, SpecimenSavePanel::desktopHooks(std::move(notify)));
}

} // namespace SpecimenExporter
