/*
 * Decides a family's badges by testing its faces' paths and flags, appending each kind in the
 * enum's order.
 */
#include "app/FamilyBadges.h"

#include <algorithm>

namespace FamilyBadges {

QList<Kind> of(const FontFamily& family, const QString& googleInstallRoot)
{
    const auto anyFace = [&family](auto test) { return std::any_of(family.faces.cbegin(), family.faces.cend(), test); };
    // The slash makes the prefix match only inside the folder: with root "/a/Google",
    // "/a/GoogleX/f.ttf" does not match.
    QString googlePrefix = googleInstallRoot;
    if (!googlePrefix.endsWith(QLatin1Char('/')))
        googlePrefix += QLatin1Char('/');

    QList<Kind> badges;
    if (anyFace([](const FontRecord& face) {
            return face.filePath.contains(QLatin1String("/CoreSync/plugins/livetype/"));
        }))
        badges.append(Kind::adobeFonts);
    // An empty root means there is no Google folder. Without this check the prefix would be "/"
    // and would match every absolute path.
    if (!googleInstallRoot.isEmpty()
        && anyFace([&](const FontRecord& face) { return face.filePath.startsWith(googlePrefix); }))
        badges.append(Kind::googleFonts);
    if (anyFace([](const FontRecord& face) { return face.isVariable; }))
        badges.append(Kind::variable);
    if (anyFace([](const FontRecord& face) { return face.isColor; }))
        badges.append(Kind::color);
    // Faces are checked first, so representative() is asked only of a family that has one.
    if (!family.faces.isEmpty() && family.representative().isMonospace)
        badges.append(Kind::mono);
    if (family.riskyLicense())
        badges.append(Kind::license);
    return badges;
}

} // namespace FamilyBadges
