#include "ui/shell/ShownTexts.h"

#include "app/AppState.h"
#include "app/Browsing.h"
#include "app/LibraryState.h"
#include "app/Notices.h"
#include "app/UserLists.h"
#include "platform/InterfaceFallbacks.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <memory>

namespace ShownTexts {

namespace {

constexpr const char* kFollowedProperty = "glyphoraShownTextFollowed";

// The family and style names handed over so far. Touched only on the fallbacks' pool, by one pass at a time.
using HandedNames = std::shared_ptr<QSet<QString>>;

// Only the names new since the last change go: a library of tens of thousands of faces changes several
// times as a start goes, and most of its names at none of them.
void followLibrary(LibraryState& library, InterfaceFallbacks& fallbacks, const HandedNames& handed)
{
    fallbacks.need([families = library.families(), handed] {
        QStringList names;
        const auto hand = [&](const QString& name) {
            const qsizetype before = handed->size();
            if (handed->insert(name); handed->size() != before)
                names.append(name);
        };
        for (const FontFamily& family : families) {
            hand(family.name);
            for (const FontRecord& face : family.faces)
                hand(face.style);
        }
        return names;
    });
}

void followLists(UserLists& lists, InterfaceFallbacks& fallbacks)
{
    fallbacks.need([collections = lists.collections(), smart = lists.smartCollections(), tags = lists.tagsByFamily()] {
        QStringList names;
        for (const UserLists::Collection& collection : collections)
            names.append(collection.name);
        for (const SmartCollection& collection : smart)
            names.append(collection.name);
        for (const QSet<QString>& familyTags : tags)
            names += QStringList(familyTags.begin(), familyTags.end());
        return names;
    });
}

// A field's text as the user types or pastes it, from the first time it takes the focus.
void followField(QWidget* widget, InterfaceFallbacks& fallbacks)
{
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
        widget = combo->lineEdit();
    if (!widget || widget->property(kFollowedProperty).toBool())
        return;
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        QObject::connect(
            line, &QLineEdit::textChanged, &fallbacks, [&fallbacks](const QString& text) { fallbacks.need(text); });
        fallbacks.need(line->text());
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        QObject::connect(plain, &QPlainTextEdit::textChanged, &fallbacks,
            [plain, &fallbacks] { fallbacks.need(plain->toPlainText()); });
        fallbacks.need(plain->toPlainText());
    } else if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
        QObject::connect(
            rich, &QTextEdit::textChanged, &fallbacks, [rich, &fallbacks] { fallbacks.need(rich->toPlainText()); });
        fallbacks.need(rich->toPlainText());
    } else {
        return;
    }
    widget->setProperty(kFollowedProperty, true);
}

} // namespace

void follow(AppState& state, InterfaceFallbacks& fallbacks)
{
    // The fallbacks are the context: nothing reaches them once they are gone.
    QObject* context = &fallbacks;
    LibraryState& library = state.library();
    const HandedNames handed = std::make_shared<QSet<QString>>();
    QObject::connect(&library, &LibraryState::familiesChanged, context,
        [&library, &fallbacks, handed] { followLibrary(library, fallbacks, handed); });
    // A font that came may cover what no font covered, also when it brings no family of its own.
    QObject::connect(&library, &LibraryState::registryResynced, context, [&fallbacks] { fallbacks.fontsChanged(); });
    followLibrary(library, fallbacks, handed);

    Browsing& browsing = state.browsing();
    QObject::connect(&browsing, &Browsing::previewTextChanged, context,
        [&browsing, &fallbacks] { fallbacks.need(browsing.previewText()); });
    fallbacks.need(browsing.previewText());

    UserLists& lists = state.userLists();
    for (const auto changed :
        { &UserLists::collectionsChanged, &UserLists::smartCollectionsChanged, &UserLists::tagsByFamilyChanged }) {
        QObject::connect(&lists, changed, context, [&lists, &fallbacks] { followLists(lists, fallbacks); });
    }
    followLists(lists, fallbacks);

    Notices& notices = state.notices();
    QObject::connect(&notices, &Notices::noticeChanged, context, [&notices, &fallbacks] {
        if (notices.notice())
            fallbacks.need(notices.notice()->text);
    });

    QObject::connect(qApp, &QApplication::focusChanged, context,
        [&fallbacks](QWidget*, QWidget* now) { followField(now, fallbacks); });
}

} // namespace ShownTexts
