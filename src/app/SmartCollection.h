#pragma once

#include "app/Filters.h"

#include <QString>

// A named, saved filter set. Identified by its id (upper-case UUID text); the store keeps id, name and
// the JSON form of the filters in separate columns, never the whole value as one JSON text.
struct SmartCollection {
    QString id;
    QString name;
    Filters filters;

    // All three fields; texts by canonical equivalence.
    bool operator==(const SmartCollection& other) const;
};

// The id alone, so equal collections hash equally.
size_t qHash(const SmartCollection& collection, size_t seed = 0);
