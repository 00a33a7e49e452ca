#pragma once

#include "app/LibraryState.h"
#include "core/FontFamily.h"

#include <QCoro/QCoroTask>

#include <QAbstractButton>
#include <QPointer>
#include <QString>

#include <optional>

class ActivationManager;
class FolderLibrary;

// The activation pill of a family: a capsule with a dot and, unless compact, the state's label. It shows
// whether the family's files in watched folders are activated for every application, and one click
// switches them: an inactive family is activated, an active or partly active one deactivated whole.
//
// The click acts on the state the pill last drew, not on one read at the click, so two quick clicks
// each act on what the user saw. A family outside every watched folder belongs to the system: the pill
// then hides, taking no room and offering no help. It redraws when the active set or the watched
// folders change; nothing else changes it.
class ActivationToggle : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(LibraryState::ActivationState drawnState READ drawnState)
    Q_PROPERTY(QString label READ label)
    Q_PROPERTY(bool compact READ isCompact)

public:
    static constexpr int kDotSize = 6;
    static constexpr int kSpacing = 4;
    static constexpr int kPaddingH = 6;
    static constexpr int kCompactPaddingH = 3;
    static constexpr int kPaddingV = 2;
    static constexpr qreal kFontSize = 9.5;
    static constexpr qreal kFillOpacity = 0.12;
    static constexpr qreal kOffDotOpacity = 0.5;

    // The pill follows the active set and the watched folders, and switches through the library.
    ActivationToggle(LibraryState& library, ActivationManager& activation, FolderLibrary& folders, bool compact,
        QWidget* parent = nullptr);
    ActivationToggle(LibraryState& library, ActivationManager& activation, FolderLibrary& folders,
        const FontFamily& family, bool compact, QWidget* parent = nullptr);

    void setFamily(const FontFamily& family);
    void clearFamily();
    const std::optional<FontFamily>& family() const { return m_family; }

    LibraryState::ActivationState drawnState() const { return m_drawn; }
    bool isCompact() const { return m_compact; }
    // The text drawn: empty when compact or for a system family.
    QString label() const;
    // "Active", "Partielle" or "Inactive"; empty for a system family.
    static QString label(LibraryState::ActivationState state);
    // Activates or deactivates the family, one task per ask. The library reports a failed activation as its
    // own notice; a library gone before the task runs does nothing.
    static QCoro::Task<> switchActivation(QPointer<LibraryState> library, FontFamily family, bool activate);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void refresh();
    void act();
    bool isOn() const;

    LibraryState& m_library;
    std::optional<FontFamily> m_family;
    bool m_compact;
    LibraryState::ActivationState m_drawn = LibraryState::ActivationState::system;
    bool m_hiddenForSystem = false;
};
