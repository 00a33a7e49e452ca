#pragma once

#include "core/FontFamily.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class FaceRenderer;
class HostBridge;
class LibraryState;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SampleRenderQueue;
class UserLists;

// The content of the tray icon's window: find a family without the main window and apply it, with one
// click, to the text selected in the host application in front. With an empty search it lists the
// favourites (code-point order) then the recently used families; with a search, the families whose names
// contain it (case and accents ignored); at most 12 either way. Each row shows the family's name in its
// representative face. A click applies that face through the host bridge, shows "Application…" and then
// the result's message in the footer, and records the family as used when it was applied. The search and
// the last message live as long as the picker.
class MenuBarPicker : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 300;
    static constexpr int kMaximumShown = 12;
    static constexpr int kListMaximumHeight = 300;
    static constexpr int kNamePixelSize = 17;
    static constexpr int kStatusMaximumLines = 3;

    // The families to show, in order. `lookup` finds a library family by name.
    static QList<FontFamily> shownFamilies(const QString& query, const QList<FontFamily>& families,
        const QSet<QString>& favorites, const QStringList& recents,
        const std::function<std::optional<FontFamily>(const QString&)>& lookup);

    // It lists the library's families and the user's lists and applies through the host bridge. The
    // renderer draws the rows' names; it must outlive the picker.
    MenuBarPicker(
        LibraryState& library, UserLists& lists, HostBridge& bridge, FaceRenderer& renderer, QWidget* parent = nullptr);
    ~MenuBarPicker() override;

    QString query() const;
    const std::optional<QString>& feedback() const { return m_feedback; }
    // The families the rows show now.
    const QList<FontFamily>& shown() const { return m_shown; }
    // Applies the family's representative face to the host in front.
    void apply(const FontFamily& family);
    // Builds the list and the footer again from the state (the host named in the footer included).
    void rebuild();

    QLineEdit* searchField() const { return m_search; }
    QLabel* emptyLine() const { return m_empty; }
    QScrollArea* list() const { return m_list; }
    QList<QAbstractButton*> rows() const;
    QLabel* statusLine() const { return m_status; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* quitButton() const { return m_quit; }

signals:
    // "Ouvrir Glyphora" and "Quitter".
    void openRequested();
    void quitRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Row;

    void rebuildRows();
    void showStatus();
    void drawColours();

    LibraryState& m_library;
    UserLists& m_lists;
    HostBridge& m_bridge;
    std::unique_ptr<SampleRenderQueue> m_queue;
    std::optional<QString> m_feedback;
    QList<FontFamily> m_shown;
    QLabel* m_magnifier = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_empty = nullptr;
    QScrollArea* m_list = nullptr;
    QWidget* m_rowsHost = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<Row*> m_rows;
    QLabel* m_status = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_quit = nullptr;
};
