#pragma once

#include "core/FontRecord.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

// The fields of a face record, each written once: its JSON key, its column in the index's `fonts` table
// and the kind of value it holds. The record's JSON both ways and its hash (FontRecord.cpp), the table's
// columns and the statements that write and read a row (FontIndexStore.cpp) are all made from this table.
// Its order is the struct's (FontRecord.cpp checks it), the columns' and the hash's. A change of the fields
// changes the fonts table's columns: it comes with a new schemaVersion.
namespace FontRecordFields {

// What a field holds and how each form keeps it.
enum class Kind {
    // QString: a JSON string; TEXT.
    text,
    // As text, for texts many faces repeat (a family name): a load shares one copy of each.
    sharedText,
    // std::optional<QString>: no JSON key when absent; TEXT, '' when absent, and '' reads absent.
    optionalText,
    // double: a JSON number; REAL.
    real,
    // As real, for a trait of −1…1: a stored value outside reads back inside (0 when it is no number).
    trait,
    // As real, for a measure: a stored value below 0 or not finite reads as 0.
    measure,
    // qint64: a JSON number; INTEGER, and a stored negative reads as 0.
    size,
    // As size, written and read in 32 bits.
    count,
    // An unsigned set of bits: its pattern as a signed 64-bit integer, in JSON (whose numbers are doubles,
    // which would lose the top bits) and in an INTEGER column.
    bits,
    // bool: a JSON Boolean; INTEGER 1 or 0, and any other stored value reads as false.
    flag,
    // As bits, for a field a later version added, where 0 is not known: left out of the JSON and the hash
    // when 0 (a record of an earlier version writes and hashes as it did), absent from the JSON it reads
    // 0, as it does from the column an earlier table gains (NULL).
    addedBits,
    // FontClass: its raw value 0…7; another value rejects the JSON, and reads as unknown from a row.
    fontClass,
};

constexpr const char* sqlType(Kind kind)
{
    switch (kind) {
    case Kind::text:
    case Kind::sharedText:
    case Kind::optionalText:
        return "TEXT";
    case Kind::real:
    case Kind::trait:
    case Kind::measure:
        return "REAL";
    case Kind::size:
    case Kind::count:
    case Kind::bits:
    case Kind::addedBits:
    case Kind::flag:
    case Kind::fontClass:
        break;
    }
    return "INTEGER";
}

template <auto Member, Kind K> struct Field {
    static constexpr auto member = Member;
    static constexpr Kind kind = K;

    const char* key; // in the JSON object
    const char* column; // in the fonts table
    const char* constraint = ""; // after the column's type
};

inline constexpr std::tuple all {
    Field<&FontRecord::postScriptName, Kind::text> { "postScriptName", "ps_name", "PRIMARY KEY" },
    Field<&FontRecord::family, Kind::sharedText> { "family", "family", "NOT NULL" },
    Field<&FontRecord::style, Kind::sharedText> { "style", "style" },
    Field<&FontRecord::filePath, Kind::text> { "filePath", "path" },
    Field<&FontRecord::mtime, Kind::real> { "mtime", "mtime" },
    Field<&FontRecord::fileSize, Kind::size> { "fileSize", "size" },
    Field<&FontRecord::weight, Kind::trait> { "weight", "weight" },
    Field<&FontRecord::width, Kind::trait> { "width", "width" },
    Field<&FontRecord::slant, Kind::trait> { "slant", "slant" },
    Field<&FontRecord::symbolicTraits, Kind::bits> { "symbolicTraits", "symbolic" },
    Field<&FontRecord::isVariable, Kind::flag> { "isVariable", "is_variable" },
    Field<&FontRecord::isMonospace, Kind::flag> { "isMonospace", "is_mono" },
    Field<&FontRecord::isColor, Kind::flag> { "isColor", "is_color" },
    Field<&FontRecord::isItalic, Kind::flag> { "isItalic", "is_italic" },
    Field<&FontRecord::xHeightRatio, Kind::measure> { "xHeightRatio", "x_height" },
    Field<&FontRecord::capHeightRatio, Kind::measure> { "capHeightRatio", "cap_height" },
    Field<&FontRecord::glyphCount, Kind::count> { "glyphCount", "glyph_count" },
    Field<&FontRecord::classification, Kind::fontClass> { "classification", "classification" },
    Field<&FontRecord::scriptMask, Kind::bits> { "scriptMask", "script_mask" },
    Field<&FontRecord::version, Kind::optionalText> { "version", "version" },
    Field<&FontRecord::foundry, Kind::optionalText> { "foundry", "foundry" },
    Field<&FontRecord::designer, Kind::optionalText> { "designer", "designer" },
    Field<&FontRecord::licenseURL, Kind::optionalText> { "licenseURL", "license_url" },
    Field<&FontRecord::copyrightNotice, Kind::optionalText> { "copyrightNotice", "copyright" },
    Field<&FontRecord::fsType, Kind::bits> { "fsType", "fs_type" },
    Field<&FontRecord::fileInode, Kind::addedBits> { "fileInode", "inode" },
};

inline constexpr int count = int(std::tuple_size_v<decltype(all)>);

// The version of the fonts table's columns, kept in the index's metadata: an index of another version has
// its table of records made again, except the one before, whose table gains the columns added since
// (addedColumns): what it holds stays.
inline constexpr int schemaVersion = 4;
inline constexpr int addedColumnsSince = 3;
inline constexpr const char* addedColumns[] = { "inode" };

// Inlined whole, so that a row's read is the one function it would be written by hand, without a call per
// record into the walk.
namespace detail {
template <typename F, std::size_t... I>
[[gnu::always_inline]] constexpr inline void forEach(F& f, std::index_sequence<I...>)
{
    (f(std::get<I>(all), int(I)), ...);
}

template <typename F, std::size_t... I> constexpr bool allOf(F& f, std::index_sequence<I...>)
{
    return (f(std::get<I>(all), int(I)) && ...);
}
} // namespace detail

// Calls f(field, index) for every field in order.
template <typename F> [[gnu::always_inline]] constexpr inline void forEach(F&& f)
{
    detail::forEach(f, std::make_index_sequence<count>());
}

// Whether f(field, index) holds for every field, asked in order up to the first that does not.
template <typename F> constexpr bool allOf(F&& f)
{
    return detail::allOf(f, std::make_index_sequence<count>());
}

} // namespace FontRecordFields
