/*
 * Builds the prompt as one column of title, message, text field and button box, and forwards the
 * field's edits as textChanged. The box's accept and reject roles end the dialog through
 * QDialog::accept and reject, so owners see the outcome in finished. The fixed-size layout makes
 * the dialog resize itself when the message line is shown or hidden.
 */
#include "ui/sidebar/NamePromptDialog.h"

#include "ui/widgets/Styles.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Minimum field width in pixels, which also sets the narrowest the fixed-size dialog can be.
constexpr int kFieldWidth = 260;

} // namespace

NamePromptDialog::NamePromptDialog(const QString& title, const QString& placeholder, const QString& acceptText,
    const QString& cancelText, QWidget* parent)
    : QDialog(parent)
    , m_title(new QLabel(title, this))
    , m_message(new QLabel(this))
    , m_field(new QLineEdit(this))
    , m_accept(nullptr)
    , m_cancel(nullptr)
{
    setObjectName(QStringLiteral("NamePromptDialog"));
    setWindowTitle(title);
    setModal(true);

    // Window managers often hide the title of a dialog, so the alert repeats it in its body.
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(Styles::font(13, QFont::Bold));
    m_title->setWordWrap(true);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    // Plain text, so a family name containing markup characters shows as typed.
    m_message->setTextFormat(Qt::PlainText);
    m_message->hide();
    m_field->setObjectName(QStringLiteral("field"));
    m_field->setPlaceholderText(placeholder);
    m_field->setMinimumWidth(kFieldWidth);

    auto* buttons = new QDialogButtonBox(this);
    m_accept = buttons->addButton(acceptText, QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(cancelText, QDialogButtonBox::RejectRole);
    m_accept->setObjectName(QStringLiteral("accept"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // The default button, so Enter in the field accepts.
    m_accept->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_field, &QLineEdit::textChanged, this, &NamePromptDialog::textChanged);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    layout->addWidget(m_field);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void NamePromptDialog::setMessage(const QString& message)
{
    m_message->setText(message);
    // Hidden when empty, so no blank line takes room in the fixed-size layout.
    m_message->setVisible(!message.isEmpty());
}

QString NamePromptDialog::message() const
{
    return m_message->text();
}

void NamePromptDialog::setText(const QString& text)
{
    m_field->setText(text);
}

QString NamePromptDialog::text() const
{
    return m_field->text();
}
