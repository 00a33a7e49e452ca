#include "platform/FontSystem.h"

#include "platform/FontCacheFiles.h"
#include "platform/FontConfig.h"
#include "platform/FontFace.h"
#include "platform/FontNames.h"
#include "platform/NamedInstance.h"
#include "platform/Paths.h"
#include "platform/PostScriptResolver.h"
#include "platform/Text.h"
#include "platform/WorkPools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_TRUETYPE_TABLES_H

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <memory>

namespace FontSystem {

namespace {

// The slant trait above which a face counts as italic (a lean of 0.6°): the records' own rule.
constexpr double kItalicSlant = 0.02;

// The longest PostScript name the platform and the OpenType name table allow.
constexpr qsizetype kMaximumPostScriptName = 63;

// Where a listed file comes from, in the order a PostScript name found in several files prefers them:
// the fonts installed in fontconfig's own folders, then the files we activated (our links in the user
// font folder), then the files added for this process alone (watched-folder previews).
enum class Origin { installed, activated, process };

struct ListedFace {
    QString path;
    long collectionIndex = 0;
    Origin origin = Origin::installed;
};

// What a named instance sets, on top of the font's own tables.
struct InstanceCoordinates {
    std::optional<double> weight; // wght
    std::optional<double> width; // wdth, percent of normal
    std::optional<double> slant; // slnt, degrees
    std::optional<double> italic; // ital, 0 upright … 1 italic
    std::optional<quint16> subfamilyNameId;
    std::optional<quint16> postScriptNameId;
};

double clampTrait(double value)
{
    return std::clamp(value, -1.0, 1.0);
}

// The usWidthClass that a wdth percentage stands for, between the percentages the OS/2 table gives
// for each class.
double widthClassOfPercent(double percent)
{
    constexpr std::array<double, 9> kPercents = { 50, 62.5, 75, 87.5, 100, 112.5, 125, 150, 200 };
    if (percent <= kPercents.front())
        return 1;
    for (size_t i = 1; i < kPercents.size(); ++i) {
        if (percent <= kPercents[i])
            return double(i) + (percent - kPercents[i - 1]) / (kPercents[i] - kPercents[i - 1]);
    }
    return 9;
}

bool isLinkFolderPath(const QString& path, const QString& linkFolder)
{
    return path.startsWith(linkFolder) && path.size() > linkFolder.size() && path.at(linkFolder.size()) == u'/';
}

QString resolvedPath(const QString& path, const QString& linkFolder)
{
    if (!isLinkFolderPath(path, linkFolder))
        return path;
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : path;
}

QList<FontDescriptor::VariationAxis> axesOf(const FontFace& face, const FT_MM_Var& mm)
{
    QList<FontDescriptor::VariationAxis> axes;
    for (FT_UInt i = 0; i < mm.num_axis; ++i) {
        const FT_Var_Axis& axis = mm.axis[i];
        FontDescriptor::VariationAxis entry;
        entry.tag = static_cast<quint32>(axis.tag);
        entry.minimum = axis.minimum / 65536.0;
        entry.defaultValue = axis.def / 65536.0;
        entry.maximum = axis.maximum / 65536.0;
        if (auto name = face.name(static_cast<quint16>(axis.strid)); name && !name->isEmpty())
            entry.name = *name;
        else if (axis.name && *axis.name)
            entry.name = QString::fromLatin1(axis.name);
        else
            entry.name = entry.tagText();
        axes.append(entry);
    }
    return axes;
}

InstanceCoordinates coordinatesOf(const FT_MM_Var& mm, FT_UInt instance)
{
    InstanceCoordinates coordinates;
    const FT_Var_Named_Style& style = mm.namedstyle[instance];
    coordinates.subfamilyNameId = static_cast<quint16>(style.strid);
    // 0xFFFF: the instance names no PostScript name of its own.
    if (style.psid != 0xFFFF)
        coordinates.postScriptNameId = static_cast<quint16>(style.psid);
    const std::vector<FT_Fixed> design = NamedInstance::designCoordinates(mm, instance + 1);
    for (FT_UInt i = 0; i < design.size(); ++i) {
        const double value = design[i] / 65536.0;
        switch (mm.axis[i].tag) {
        case FT_MAKE_TAG('w', 'g', 'h', 't'):
            coordinates.weight = value;
            break;
        case FT_MAKE_TAG('w', 'd', 't', 'h'):
            coordinates.width = value;
            break;
        case FT_MAKE_TAG('s', 'l', 'n', 't'):
            coordinates.slant = value;
            break;
        case FT_MAKE_TAG('i', 't', 'a', 'l'):
            coordinates.italic = value;
            break;
        default:
            break;
        }
    }
    return coordinates;
}

FontDescriptor describe(const FontFace& face, const QString& filePath, const InstanceCoordinates* instance,
    const std::optional<QList<FontDescriptor::VariationAxis>>& axes)
{
    FT_Face ft = face.handle();
    FontDescriptor descriptor;
    descriptor.postScriptName = face.postScriptName();
    descriptor.family = face.name(FontNames::typographicFamily);
    if (!descriptor.family)
        descriptor.family = face.name(FontNames::family);
    if (instance) {
        if (instance->subfamilyNameId)
            descriptor.style = face.name(*instance->subfamilyNameId);
        if (!descriptor.style && ft->style_name)
            descriptor.style = QString::fromUtf8(ft->style_name);
    } else {
        descriptor.style = face.name(FontNames::typographicSubfamily);
        if (!descriptor.style)
            descriptor.style = face.name(FontNames::subfamily);
    }
    // FreeType names an instance from the variations prefix alone, and names none when the font has no
    // prefix and a family name with a space, even for an instance that carries its own name: such faces,
    // which fontconfig and every other program list, were left out.
    if (instance && descriptor.postScriptName.isEmpty()) {
        if (instance->postScriptNameId)
            descriptor.postScriptName = face.name(*instance->postScriptNameId).value_or(QString());
        if (descriptor.postScriptName.isEmpty() && descriptor.style) {
            std::optional<QString> prefix = face.name(FontNames::variationsPostScriptNamePrefix);
            if (!prefix || prefix->isEmpty())
                prefix = descriptor.family;
            if (prefix)
                descriptor.postScriptName = instancePostScriptName(*prefix, *descriptor.style);
        }
    }
    descriptor.filePath = filePath;
    descriptor.location = face.location();
    descriptor.variationAxes = axes;
    if (const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HEAD)))
        descriptor.fontRevision = head->Font_Revision / 65536.0;
    descriptor.version = face.name(FontNames::version);

    auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    if (os2 && os2->version == 0xFFFF)
        os2 = nullptr;
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HEAD));
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST));
    const bool macBold = head && (head->Mac_Style & 0x1);
    const bool macItalic = head && (head->Mac_Style & 0x2);

    double weightClass = macBold ? 700 : 400;
    if (os2 && os2->usWeightClass >= 1 && os2->usWeightClass <= 1000)
        weightClass = os2->usWeightClass;
    double widthClass = 5;
    if (os2 && os2->usWidthClass >= 1 && os2->usWidthClass <= 9)
        widthClass = os2->usWidthClass;
    double italicAngle = post ? post->italicAngle / 65536.0 : 0;
    bool bold = os2 ? (os2->fsSelection & 0x20) != 0 : macBold;
    if (instance) {
        if (instance->weight) {
            weightClass = *instance->weight;
            bold = weightClass >= 700;
        }
        if (instance->width)
            widthClass = widthClassOfPercent(*instance->width);
        if (instance->slant)
            italicAngle = *instance->slant;
    }
    descriptor.weight = weightTrait(weightClass);
    descriptor.width = widthTrait(widthClass);
    descriptor.slant = slantTrait(italicAngle);

    quint32 traits = 0;
    bool italic = (os2 && (os2->fsSelection & 0x1)) || macItalic;
    // The tables are those of the default outlines: an instance that sets its slope says itself whether it
    // is italic, by its ital axis or by leaning forward (a negative slnt, as an italic angle).
    if (instance && (instance->italic || instance->slant))
        italic = instance->italic.value_or(0) >= 0.5 || slantTrait(instance->slant.value_or(0)) > kItalicSlant;
    if (italic)
        traits |= SymbolicTraits::italic;
    if (bold)
        traits |= SymbolicTraits::bold;
    if (post && post->isFixedPitch != 0)
        traits |= SymbolicTraits::monospace;
    for (quint32 colorTable :
        { FontFace::tag("COLR"), FontFace::tag("CBDT"), FontFace::tag("sbix"), FontFace::tag("SVG ") }) {
        if (face.hasTable(colorTable)) {
            traits |= SymbolicTraits::colorGlyphs;
            break;
        }
    }
    if (os2)
        traits |= quint32((quint16(os2->sFamilyClass) >> 8) & 0xF) << SymbolicTraits::classShift;
    descriptor.symbolicTraits = traits;
    return descriptor;
}

// The instanceCount of the font's own fvar table.
long namedInstanceCount(const FontFace& face)
{
    FT_Byte count[2] = { 0, 0 };
    FT_ULong length = sizeof count;
    if (FT_Load_Sfnt_Table(face.handle(), FT_MAKE_TAG('f', 'v', 'a', 'r'), 12, count, &length) != 0)
        return 0;
    return long(count[0]) << 8 | count[1];
}

// The faces of one member of a file: the member itself, or its named instances.
QList<FontDescriptor> facesOf(const QString& filePath, long collectionIndex)
{
    QList<FontDescriptor> faces;
    const std::optional<FontFace> face = FontFace::open({ filePath, collectionIndex });
    if (!face || !face->isSfnt())
        return faces;
    const NamedInstance::Variations mm = NamedInstance::variationsOf(face->handle());
    if (!mm)
        return { describe(*face, filePath, nullptr, std::nullopt) };

    const QList<FontDescriptor::VariationAxis> axes = axesOf(*face, *mm);
    // FreeType appends a made-up instance for the default outlines when the font names none at them;
    // only the instances the font itself names are faces.
    const long instances = std::min<long>(namedInstanceCount(*face), long(mm->num_namedstyles));
    if (instances <= 0)
        return { describe(*face, filePath, nullptr, axes) };
    for (long n = 1; n <= instances; ++n) {
        const std::optional<FontFace> instanceFace = FontFace::open({ filePath, collectionIndex | (n << 16) });
        if (!instanceFace)
            continue;
        const InstanceCoordinates coordinates = coordinatesOf(*mm, FT_UInt(n - 1));
        faces.append(describe(*instanceFace, filePath, &coordinates, axes));
    }
    return faces;
}

QList<ListedFace> listedFaces(const QString& linkFolder)
{
    static const QSet<QByteArray> kFormats = { "TrueType", "CFF", "CFF2" };
    QList<ListedFace> faces;
    {
        // Once the quit has begun, the teardown may destroy the configuration under a call: none is begun,
        // and the listing, which nothing will use, stays empty.
        if (WorkPools::isStopping())
            return faces;
        std::unique_lock lock(FontConfig::mutex(), std::defer_lock);
        FcConfig* config = FontConfig::complete(lock);
        if (WorkPools::isStopping())
            return faces;
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FONTFORMAT, nullptr);
        // The scanned folders and the files added for this process, listed apart to know which is which.
        for (const auto& [setName, origin] :
            { std::pair { FcSetSystem, Origin::installed }, { FcSetApplication, Origin::process } }) {
            FcFontSet* source = FcConfigGetFonts(config, setName);
            FcFontSet* set = source ? FcFontSetList(config, &source, 1, pattern, objects) : nullptr;
            if (!set)
                continue;
            faces.reserve(faces.size() + set->nfont);
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8* file = nullptr;
                FcChar8* format = nullptr;
                int index = 0;
                if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                    continue;
                if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch
                    || !kFormats.contains(QByteArray(reinterpret_cast<const char*>(format))))
                    continue;
                if (FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index) != FcResultMatch)
                    index = 0;
                // Named instances come back from FreeType, not from fontconfig's own list of them.
                faces.append({ QFile::decodeName(reinterpret_cast<const char*>(file)), long(index & 0xFFFF), origin });
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
    for (ListedFace& face : faces) {
        if (face.origin == Origin::installed && isLinkFolderPath(face.path, linkFolder))
            face.origin = Origin::activated;
        face.path = resolvedPath(face.path, linkFolder);
    }
    // The same order whatever order fontconfig lists in: by origin, then path, then face index.
    std::sort(faces.begin(), faces.end(), [](const ListedFace& a, const ListedFace& b) {
        if (a.origin != b.origin)
            return a.origin < b.origin;
        if (a.path != b.path)
            return a.path < b.path;
        return a.collectionIndex < b.collectionIndex;
    });
    // A file listed twice (activated and added for this process too) keeps its first place.
    QSet<std::pair<QString, long>> seen;
    faces.removeIf([&seen](const ListedFace& face) {
        const std::pair<QString, long> key { face.path, face.collectionIndex };
        if (seen.contains(key))
            return true;
        seen.insert(key);
        return false;
    });
    return faces;
}

} // namespace

QString instancePostScriptName(const QString& familyPrefix, const QString& subfamily)
{
    // Only ASCII letters and digits stay: spaces, hyphens and every other character go.
    const auto sanitized = [](const QString& text) {
        QString kept;
        for (const QChar c : text) {
            if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
                kept.append(c);
        }
        return kept;
    };
    const QString prefix = sanitized(familyPrefix);
    if (prefix.isEmpty())
        return {};
    const QString style = sanitized(subfamily);
    const QString name = style.isEmpty() ? prefix : prefix + u'-' + style;
    if (name.size() <= kMaximumPostScriptName)
        return name;
    // Too long for a PostScript name: its start, then a hash that tells the instances apart.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(name.toLatin1(), QCryptographicHash::Sha256).toHex().left(8).toUpper());
    const QString tail = u'-' + hash + QStringLiteral("...");
    return name.left(kMaximumPostScriptName - tail.size()) + tail;
}

int compareVersions(const FontDescriptor& a, const FontDescriptor& b)
{
    if (a.fontRevision != b.fontRevision)
        return a.fontRevision < b.fontRevision ? -1 : 1;
    // "Version 2.1.0;..." : the numbers of the first dotted run, compared one by one.
    const auto numbers = [](const std::optional<QString>& version) {
        QList<qint64> parts;
        if (!version)
            return parts;
        static const QRegularExpression run(QStringLiteral("\\d+(?:\\.\\d+)*"));
        const QRegularExpressionMatch match = run.match(*version);
        if (!match.hasMatch())
            return parts;
        for (const QStringView part : QStringView(match.capturedView()).split(u'.'))
            parts.append(part.left(18).toLongLong());
        return parts;
    };
    const QList<qint64> left = numbers(a.version);
    const QList<qint64> right = numbers(b.version);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 x = left.value(i);
        const qint64 y = right.value(i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

double weightTrait(double weightClass)
{
    const double w = weightClass <= 400 ? (weightClass - 400) / 300 : (weightClass - 400) / 500;
    return clampTrait(w);
}

double widthTrait(double widthClass)
{
    return clampTrait((widthClass - 5) / 4);
}

double slantTrait(double italicAngleDegrees)
{
    return clampTrait(-italicAngleDegrees / 30);
}

QString realFilePath(const QString& path)
{
    return resolvedPath(path, Paths::activationLinkFolder());
}

QList<FontDescriptor> descriptorsOfFile(const QString& path)
{
    const QString filePath = realFilePath(path);
    const long members = FontFace::memberCount(filePath);
    QList<FontDescriptor> descriptors;
    for (long member = 0; member < members; ++member)
        descriptors.append(facesOf(filePath, member));
    return descriptors;
}

namespace {

// A path's kind, size and times, as one more part of a digest; a path that is gone adds only its name.
void addFileState(QCryptographicHash& digest, const QString& path)
{
    digest.addData(QFile::encodeName(path));
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
        const qint64 values[] = { qint64(status.st_mode), qint64(status.st_size), qint64(status.st_ino),
            qint64(status.st_mtim.tv_sec), qint64(status.st_mtim.tv_nsec) };
        digest.addData(QByteArrayView(reinterpret_cast<const char*>(values), sizeof values));
    }
    digest.addData(QByteArrayView("\0", 1));
}

} // namespace

QByteArray sourcesStamp()
{
    QStringList configFiles, fontDirs, caches, processFiles;
    {
        // As for the listing: no fontconfig call once the quit has begun; the stamp is never used then.
        if (WorkPools::isStopping())
            return {};
        std::unique_lock lock(FontConfig::mutex(), std::defer_lock);
        FcConfig* config = FontConfig::complete(lock);
        if (WorkPools::isStopping())
            return {};
        configFiles = FontConfig::takePaths(FcConfigGetConfigFiles(config));
        fontDirs = FontConfig::folders();
        // The cache file fontconfig would read each folder's faces from, and no other: the cache folders
        // also hold those of folders other programs configure, which they write at any time.
        const FontCacheFiles::NonRegular nonRegular = FontCacheFiles::nonRegularCaches(config);
        for (const QString& folder : std::as_const(fontDirs)) {
            if (WorkPools::isStopping())
                return {};
            QByteArray cacheFile;
            FcCache* cache = FontCacheFiles::load(config, QFile::encodeName(folder), nonRegular, &cacheFile);
            if (!cacheFile.isEmpty())
                caches.append(QFile::decodeName(cacheFile));
            if (cache)
                FcDirCacheUnload(cache);
        }
        if (FcFontSet* set = FcConfigGetFonts(config, FcSetApplication)) {
            processFiles.reserve(set->nfont);
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8* file = nullptr;
                if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                    processFiles.append(QFile::decodeName(reinterpret_cast<const char*>(file)));
            }
        }
    }
    QCryptographicHash digest(QCryptographicHash::Sha256);
    const int version = FcGetVersion();
    digest.addData(QByteArrayView(reinterpret_cast<const char*>(&version), sizeof version));
    // fontconfig reads a folder's faces from its cache file while the folder's time matches it; a cache
    // rebuilt by force (fc-cache -f) brings what the folder's time did not show.
    for (QStringList* paths : { &configFiles, &fontDirs, &processFiles, &caches }) {
        std::sort(paths->begin(), paths->end());
        paths->removeDuplicates();
        for (const QString& path : std::as_const(*paths))
            addFileState(digest, path);
        digest.addData(QByteArrayView("\1", 1));
    }
    return digest.result().toHex();
}

QList<FontDescriptor> availableDescriptors(bool removeDuplicates)
{
    const QList<ListedFace> listed = listedFaces(Paths::activationLinkFolder());
    const QList<QList<FontDescriptor>> perFace
        = QtConcurrent::blockingMapped<QList<QList<FontDescriptor>>>(listed, [](const ListedFace& face) {
              // A listing that the program's quit cut short is never used.
              if (WorkPools::isStopping())
                  return QList<FontDescriptor>();
              return facesOf(face.path, face.collectionIndex);
          });

    QList<FontDescriptor> descriptors;
    descriptors.reserve(listed.size());
    // The place each PostScript name holds in the list: a later file of the name takes it when newer.
    QHash<QString, qsizetype> placeOf;
    for (const QList<FontDescriptor>& faces : perFace) {
        for (const FontDescriptor& descriptor : faces) {
            if (removeDuplicates && !descriptor.postScriptName.isEmpty()) {
                const QString key = Text::nfc(descriptor.postScriptName);
                const auto place = placeOf.constFind(key);
                if (place != placeOf.cend()) {
                    if (compareVersions(descriptor, descriptors.at(*place)) > 0)
                        descriptors[*place] = descriptor;
                    continue;
                }
                placeOf.insert(key, descriptors.size());
            }
            descriptors.append(descriptor);
        }
    }
    PostScriptResolver::shared().update(descriptors);
    return descriptors;
}

} // namespace FontSystem
