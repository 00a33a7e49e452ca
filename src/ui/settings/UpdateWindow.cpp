/*
 * Builds the update-check dialog once, then rewrites its text and chooses its visible buttons on
 * each setOutcome call. The constructor lays out a headline, a release title, read-only notes and
 * three buttons. setOutcome stores the outcome and decides which of these show. "Plus tard"
 * rejects and OK accepts. The open-page button reads the link from the stored outcome when
 * clicked, so it follows whatever setOutcome last set.
 */
#include "ui/settings/UpdateWindow.h"

#include "platform/WebPages.h"
#include "ui/widgets/Styles.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 460;
constexpr int kNotesHeight = 180;

} // namespace

UpdateWindow::UpdateWindow(PageOpener openPage, QWidget* parent)
    : QDialog(parent)
    , m_pageOpener(std::move(openPage))
    , m_message(new QLabel(this))
    , m_title(new QLabel(this))
    , m_notes(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("updateWindow"));
    setWindowTitle(QStringLiteral("Glyphora"));
    setFixedWidth(kWidth);

    m_message->setObjectName(QStringLiteral("message"));
    m_message->setFont(Styles::font(Styles::kHeadline, QFont::Bold));
    m_message->setWordWrap(true);
    // Plain text, so a version or error string coming from the check is shown as written and never
    // parsed as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("releaseTitle"));
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    m_notes->setObjectName(QStringLiteral("releaseNotes"));
    m_notes->setReadOnly(true);
    // Long notes scroll inside the box instead of making the dialog taller.
    m_notes->setFixedHeight(kNotesHeight);

    auto* buttons = new QDialogButtonBox(this);
    m_openPage = buttons->addButton(tr("Ouvrir la page de la version"), QDialogButtonBox::AcceptRole);
    m_openPage->setObjectName(QStringLiteral("openPageButton"));
    m_later = buttons->addButton(tr("Plus tard"), QDialogButtonBox::RejectRole);
    m_later->setObjectName(QStringLiteral("laterButton"));
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("okButton"));
    // The link is read from m_outcome at click time, not captured here, so the button opens the
    // page of the latest outcome.
    connect(m_openPage, &QPushButton::clicked, this, [this] {
        // With no opener given (an empty std::function), the click only accepts the dialog.
        if (m_pageOpener)
            m_pageOpener(m_outcome.release.link);
        accept();
    });
    connect(m_later, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(m_title);
    layout->addWidget(m_notes);
    layout->addWidget(buttons);
    // The dialog takes the layout's size, so rows hidden by setOutcome free their space and the
    // window shrinks to fit.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void UpdateWindow::setOutcome(const UpdateController::Outcome& outcome)
{
    m_outcome = outcome;
    using Kind = UpdateController::Outcome::Kind;
    // Only a found update shows the title, notes, page button and "Plus tard"; the up-to-date and
    // failed cases show the headline and OK alone.
    const bool update = outcome.kind == Kind::updateAvailable;
    switch (outcome.kind) {
    case Kind::updateAvailable:
        m_message->setText(
            tr("Glyphora %1 est disponible (vous avez %2).").arg(outcome.release.version, outcome.currentVersion));
        break;
    case Kind::upToDate:
        m_message->setText(tr("Glyphora est à jour."));
        break;
    case Kind::failed:
        m_message->setText(tr("La recherche de mises à jour a échoué : %1").arg(outcome.error));
        break;
    }
    m_title->setText(outcome.release.title);
    // An empty title or empty notes stays hidden even for an update, so no blank row appears.
    m_title->setVisible(update && !outcome.release.title.isEmpty());
    m_notes->setPlainText(outcome.release.notes);
    m_notes->setVisible(update && !outcome.release.notes.isEmpty());
    // The feed's link was kept only when it is an https address; WebPages checks again.
    m_openPage->setVisible(update && WebPages::canOpen(outcome.release.link));
    m_later->setVisible(update);
    m_ok->setVisible(!update);
    (update ? (m_openPage->isVisible() ? m_openPage : m_later) : m_ok)->setDefault(true);
}
