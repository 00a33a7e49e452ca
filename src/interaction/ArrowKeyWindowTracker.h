#pragma once

#include <QWidget>

class ArrowKeyRouter;

// An invisible widget that registers its window with the arrow-key router once it is inside one: at
// creation, when it is reparented and when it is shown. Windows are never unregistered explicitly; the
// router forgets a window when it is deleted.
class ArrowKeyWindowTracker : public QWidget {
    Q_OBJECT

public:
    // A null router means ArrowKeyRouter::shared().
    explicit ArrowKeyWindowTracker(QWidget* parent, ArrowKeyRouter* router = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void registerWindow();

    ArrowKeyRouter& m_router;
};
