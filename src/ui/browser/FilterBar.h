#pragma once

#include "app/Filters.h"
#include "ui/browser/BrowserParts.h"
#include "ui/browser/FilterPopover.h"

#include <QPointer>
#include <QWidget>

class FilterChip;
class Panes;
class QLabel;
class QMenu;
class QToolButton;

// The single line at the top of the library browser: the number of visible families, the variable,
// monospace and colour chips, the language and advanced-filter popovers, the tag filter menu and, while
// any filter is on, the buttons that update the selected smart collection, save the filters as a new one
// and clear them. The bar owns no data: every control reads and writes the user's browsing.
//
// The count comes from the shared cache of VisibleFamilies and is taken on the next turn of
// the event loop after a change, like the browser's list, so one change costs one filter pass for both.
class FilterBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 8;
    static constexpr int kPaddingH = 14;
    static constexpr int kPaddingV = 7;

    // The entries of the language table chosen by the mask (bits outside the table count for nothing).
    static qsizetype languageCount(quint64 mask);

    // The panes are the browser's side panes, which take the library's place, bar and all.
    FilterBar(const BrowserParts& parts, const Panes& panes, QWidget* parent = nullptr);

    QLabel* countLabel() const { return m_count; }
    FilterChip* variableChip() const { return m_variable; }
    FilterChip* monospaceChip() const { return m_monospace; }
    FilterChip* colorChip() const { return m_color; }
    FilterChip* languageButton() const { return m_languages; }
    FilterChip* advancedButton() const { return m_advanced; }
    FilterChip* tagButton() const { return m_tagButton; }
    QMenu* tagMenu() const { return m_tagMenu; }
    QToolButton* updateButton() const { return m_update; }
    QToolButton* saveButton() const { return m_save; }
    QToolButton* resetButton() const { return m_reset; }

    // Whether each popover is open; opening one leaves the other as it is.
    bool showLanguages() const { return m_languagePopover != nullptr; }
    bool showAdvanced() const { return m_advancedPopover != nullptr; }
    void setShowLanguages(bool show);
    void setShowAdvanced(bool show);
    FilterPopover* languagePopover() const { return m_languagePopover; }
    FilterPopover* advancedPopover() const { return m_advancedPopover; }

    // Fills the tag menu from the library's tags and the checked ones, as it is built at each opening.
    void rebuildTagMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColours();
    FilterChip* addChip(const char* title, const char* symbol, bool Filters::*flag, const char* help);
    void followFilters();
    void followTags();
    void scheduleCount();
    void refreshCount();
    void updateSmartCollection();

    const BrowserParts m_parts;
    const Panes& m_panes;
    QLabel* m_count = nullptr;
    FilterChip* m_variable = nullptr;
    FilterChip* m_monospace = nullptr;
    FilterChip* m_color = nullptr;
    FilterChip* m_languages = nullptr;
    FilterChip* m_advanced = nullptr;
    FilterChip* m_tagButton = nullptr;
    QMenu* m_tagMenu = nullptr;
    QToolButton* m_update = nullptr;
    QToolButton* m_save = nullptr;
    QToolButton* m_reset = nullptr;
    QPointer<FilterPopover> m_languagePopover;
    QPointer<FilterPopover> m_advancedPopover;
    bool m_countPosted = false;
    bool m_countStale = true;
};
