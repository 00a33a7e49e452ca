#pragma once

#include "ui/inspector/InspectorSections.h"

#include <QList>
#include <QWidget>

class Field;
class QVBoxLayout;

// A section's value rows, one Field each, Section2's spacing apart. A new list of rows reuses the rows
// already made for the same label and kind (a section's labels are distinct), only changing their values
// and order, so stepping from face to face makes no widgets once each kind of row has been seen; rows the
// new list lacks are hidden.
class FieldList : public QWidget {
    Q_OBJECT

public:
    explicit FieldList(QWidget* parent = nullptr);

    void setRows(const QList<InspectorSections::Row>& rows);
    // The rows shown, in order.
    QList<Field*> fields() const;

private:
    QVBoxLayout* m_layout;
    QList<Field*> m_fields; // in layout order; those after the rows shown are hidden
};
