#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

// The transient message at the bottom of the main window: the result of the last apply to a host
// application, else the current notice. It has no timer or dismissal of its own: it shows what it is
// given and disappears (hidden, taking no space) when both values are cleared. The widget includes its
// 22-pixel bottom margin, so the container only aligns it to its bottom edge.
class ApplyToast : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
    Q_PROPERTY(bool ok READ isOk)

public:
    // The result of an apply to a host: its message, and whether it is the applied case.
    struct Feedback {
        QString message;
        bool applied = false;
    };
    struct Notice {
        QString text;
        bool isError = false;
    };
    struct Message {
        QString text;
        bool ok = false;
        bool operator==(const Message&) const = default;
    };

    static constexpr int kMaxWidth = 460;
    static constexpr int kHorizontalInset = 16;
    static constexpr int kVerticalInset = 11;
    static constexpr int kIconSpacing = 9;
    static constexpr int kIconSize = 15;
    static constexpr int kBottomMargin = 22;
    static constexpr qreal kCornerRadius = 11.0;

    // A pending apply feedback wins over the notice; nothing to show gives none.
    static std::optional<Message> currentMessage(
        const std::optional<Feedback>& feedback, const std::optional<Notice>& notice);

    explicit ApplyToast(QWidget* parent = nullptr);

    void setFeedback(const std::optional<Feedback>& feedback);
    void setNotice(const std::optional<Notice>& notice);

    std::optional<Message> message() const { return m_message; }
    QString text() const;
    bool isOk() const;
    // The symbol shown beside the text; empty while nothing is shown.
    QString symbol() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    QSize bubbleSize() const;

    std::optional<Feedback> m_feedback;
    std::optional<Notice> m_notice;
    std::optional<Message> m_message;
    QLabel* m_icon;
    QLabel* m_text;
};
