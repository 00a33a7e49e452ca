#pragma once

#include "core/FontRecord.h"
#include "platform/Settings.h"

#include <QString>
#include <QWidget>

#include <functional>

class QDialog;

// A section of the face inspector that other parts of the program supply. The inspector makes each one
// once and keeps it while the selection moves from face to face, handing it every new face through
// setRecord, so whatever the user set in it (axis values, features, the last apply result) lives on.
class InspectorPanel : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual void setRecord(const FontRecord& record) = 0;
};

// A Boolean user default as a panel reads and writes it: the stored value, else the default.
struct StoredSwitch {
    Settings* settings = nullptr;
    QString key;
    bool fallback = false;

    bool value() const { return settings ? settings->boolean(key).value_or(fallback) : fallback; }
    void setValue(bool on) const
    {
        if (settings)
            settings->setValue(key, on);
    }
};

// The places of the face inspector filled by other parts of the program. A place without its factory is
// left out of the column, separator included, and the specimen shows no glyph-map button without the
// glyph map.
struct InspectorPanels {
    using Factory = std::function<InspectorPanel*(const FontRecord& record, QWidget* parent)>;
    using SimilarFactory
        = std::function<InspectorPanel*(const FontRecord& record, const StoredSwitch& latinOnly, QWidget* parent)>;
    // The sheet listing every character of a face, opened over the inspector; the inspector deletes it once
    // it is closed.
    using SheetFactory = std::function<QDialog*(const FontRecord& record, QWidget* parent)>;

    // The similar-fonts panel keeps its Latin-only switch under this user default, on when absent.
    static constexpr auto kSimilarLatinOnlyKey = "similarLatinOnly";
    static constexpr bool kSimilarLatinOnlyDefault = true;

    Factory apply;
    // Made for variable faces only; dropped when a face that is not variable is shown.
    Factory variableAxes;
    Factory openType;
    SimilarFactory similarFonts;
    SheetFactory glyphMap;
};
