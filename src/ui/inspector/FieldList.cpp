/*
 * Keeps a pool of Field rows in layout order and matches each new row description to a pooled
 * Field with the same label, monospace flag and copy flag. Only the value of a matched Field is
 * updated. An unmatched description gets a new Field, and surplus pool entries are hidden, not
 * deleted.
 */
#include "ui/inspector/FieldList.h"

#include "ui/inspector/Field.h"
#include "ui/inspector/Section2.h"

#include <QVBoxLayout>

namespace {

// These three are fixed when a Field is built, while the value can still change through setValue.
bool fits(const Field& field, const InspectorSections::Row& row)
{
    return field.isMono() == row.mono && field.isCopyable() == row.copyable && field.label() == row.label.text();
}

} // namespace

FieldList::FieldList(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(Section2::kSpacing);
}

void FieldList::setRows(const QList<InspectorSections::Row>& rows)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const InspectorSections::Row& row = rows.at(i);
        // The pool's rows before i are taken; a fitting one further down moves up to i.
        qsizetype found = -1;
        // The search starts at i, so a Field already placed for an earlier row is never taken
        // twice. Example: pool [A, B], rows [B, A]: at i=0, B is found at 1 and moved to 0; at
        // i=1, A is found in place.
        for (qsizetype j = i; j < m_fields.size() && found < 0; ++j) {
            if (fits(*m_fields.at(j), row))
                found = j;
        }
        Field* field = nullptr;
        if (found >= 0) {
            field = m_fields.takeAt(found);
            field->setValue(row.value);
            // A Field found in place stays put in the layout; one found further down is removed
            // first and reinserted at i.
            if (found != i)
                m_layout->removeWidget(field);
        } else {
            field = new Field(row.label, row.value, row.mono, row.copyable, this);
        }
        m_fields.insert(i, field);
        // A new Field has found -1, which never equals i, so it is inserted into the layout at i
        // too.
        if (found != i)
            m_layout->insertWidget(static_cast<int>(i), field);
        field->show();
    }
    for (qsizetype i = rows.size(); i < m_fields.size(); ++i)
        m_fields.at(i)->hide();
}

QList<Field*> FieldList::fields() const
{
    QList<Field*> shown;
    for (Field* field : m_fields) {
        if (!field->isHidden())
            shown.append(field);
    }
    return shown;
}
