#pragma once

#include "app/UserLists.h"
#include "ui/inspector/Section2.h"

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QLineEdit;

// The tag editor of one family, a "Tags" section: the family's tags as removable chips, a field that
// adds what is typed on Return, and up to twelve suggestions among the library's other tags, narrowed
// by what is typed (case and accents aside). The field's text is the editor's only state; the tags
// are the user lists', and the editor redraws whenever they change.
class InspectorTags : public Section2 {
    Q_OBJECT
    Q_PROPERTY(QString family READ family WRITE setFamily)

public:
    static constexpr int kMaxSuggestions = 12;
    static constexpr int kFlowSpacing = 4;

    // The library's tags in their order, without those the family has.
    static QStringList suggestions(const QList<UserLists::TagCount>& allTags, const QStringList& familyTags);
    // All of them for an empty draft, else those whose name contains the draft as typed (folded
    // case and diacritics on both sides); the first kMaxSuggestions.
    static QStringList shownSuggestions(const QStringList& suggestions, const QString& draft);

    InspectorTags(UserLists& userLists, const QString& family, QWidget* parent = nullptr);

    QString family() const { return m_family; }
    void setFamily(const QString& family);

    QLineEdit* field() const { return m_field; }
    QWidget* chipRow() const { return m_chips; }
    QWidget* suggestionRow() const { return m_suggestions; }
    // What the rows show now, in order.
    QStringList chipNames() const;
    QStringList suggestionNames() const;
    QAbstractButton* removeButton(const QString& tag) const;
    QAbstractButton* suggestionButton(const QString& tag) const;

    // Adds the draft to the family (the user lists trim and tidy it, and ignores an empty one), then
    // empties the field.
    void submit();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Chip;
    class Suggestion;

    void refreshChips();
    void refreshSuggestions();
    void add(const QString& tag);

    UserLists& m_userLists;
    QString m_family;
    QWidget* m_chips;
    QLineEdit* m_field;
    QWidget* m_suggestions;
};
