#pragma once

#include "core/FontFamily.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QFileDialog;
class QWidget;
class SpecimenExportWindow;

// The save panel of the specimen exporter: asks where to write the sheet, writes it there (a PNG of the
// first family when the chosen name ends in .png in any case, otherwise a PDF of every family) and shows
// the written file in the file manager. Every written sheet is told in a notice with its place, said again
// once a slow file manager has answered (its window may have covered the first), or with the failure to
// show it when none did. A sheet that cannot be written (a full disk, a folder that cannot
// be written) is said in an alert naming the file and the system's error, so that a failure never looks
// like a saved sheet.
class SpecimenSavePanel {
public:
    // Tells the main window's notices of a written sheet, or of a failure.
    using Notify = std::function<void(const QString& text, bool isError)>;

    // What the panel hands to the desktop; the tests put their own in.
    struct Hooks {
        // Runs the configured dialog; the chosen file, or nothing when the user cancelled.
        std::function<std::optional<QString>(QFileDialog& dialog)> choose;
        // Shows the written file in the file manager; true when a program took the request.
        std::function<QCoro::Task<bool>(const QString& path)> reveal;
        // Tells the user that the sheet was not written.
        std::function<void(QWidget* parent, const QString& text)> alert;
        // A notice for the main window (a written sheet's place, a failure); may be empty.
        Notify notify;
    };

    // The text of the alert, or of the notice, for a sheet not written at the path.
    static QString failureText(const QString& path, const QString& error);

    // The dialog's modal run and the desktop's file manager; notices go to `notify`.
    static Hooks desktopHooks(Notify notify = {});
    // Title, the PDF then PNG filters (the default suffix follows the chosen one), the proposed name with
    // ".pdf" in the Documents folder.
    static void configure(QFileDialog& dialog, const QList<FontFamily>& families);
    // Returns at once for no family; otherwise when the panel is dismissed and the sheet written, or not.
    // Written, a notice says where and the file is revealed; failed, an alert says so.
    static void present(
        QWidget* parent, const QList<FontFamily>& families, const QString& sampleText, const Hooks& hooks);
    // For many families: once the panel is dismissed, the sheet is written on a worker thread behind a
    // progress window with "Annuler" (SpecimenExportWindow), and this returns at once. Written, the file is
    // revealed and a notice says where it is; failed, a notice says so; cancelled, nothing is left.
    // Answers the window, or null when nothing is written (no family, the panel cancelled).
    static SpecimenExportWindow* presentWithProgress(
        QWidget* parent, const QList<FontFamily>& families, const QString& sampleText, const Hooks& hooks);
    // The notice of a written sheet (a failed one says failureText, a cancelled one nothing).
    static QString writtenNotice(const QString& path);
    // The notice of a written sheet that no file manager showed.
    static QString notShownNotice(const QString& path);
};

namespace SpecimenExporter {
// The entry of every export command: the save panel with the desktop's hooks.
void presentSavePanel(QWidget* parent, const QList<FontFamily>& families, const QString& sampleText,
    SpecimenSavePanel::Notify notify = {});
} // namespace SpecimenExporter
