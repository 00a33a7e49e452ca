#!/usr/bin/python3
"""Regenerate the small font files that the tests load from tests/fixtures/fonts.

Usage: make_fixture_fonts.py [OUTPUT_DIR]

OUTPUT_DIR defaults to tests/fixtures/fonts of the repository holding this script. The few
faces that tests open one by one, and that must stay out of the folder the font enumeration
tests count, go to a sibling folder "fonts-extra". Faces cut from DejaVu Sans (real glyph
shapes, for the glyph-shape fingerprints) go to a sibling folder "fonts-shapes"; they need
Debian's fonts-dejavu-core.
Needs Debian's python3-fonttools. The output is byte-for-byte reproducible: every
timestamp is fixed, so re-running leaves the committed files unchanged.

Every mapped character gets a solid box (or the stroke shapes below) so that
rendering always produces ink. Faces are padded with empty unmapped glyphs to
DEFAULT_GLYPH_COUNT, which keeps them out of the "small Latin-only font" rule of
the classifier and lets the tests reach the rules that follow it.
"""

import argparse
import math
import pathlib
import struct
import unicodedata
import zlib

from fontTools.agl import UV2AGL
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampFromString
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.subset import Options, Subsetter
from fontTools.ttLib import TTCollection, TTFont, newTable
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
from fontTools.ttLib.tables.TupleVariation import TupleVariation
from fontTools.ttLib.tables.sbixGlyph import Glyph as SbixGlyph
from fontTools.ttLib.tables.sbixStrike import Strike as SbixStrike

FIXED_TIMESTAMP = timestampFromString("Mon Jan  1 00:00:00 2024")

UNITS_PER_EM = 1000
ASCENDER = 800
DESCENDER = -200
X_HEIGHT = 500
CAP_HEIGHT = 700
DEFAULT_GLYPH_COUNT = 160

PRINTABLE_ASCII = "".join(chr(c) for c in range(0x20, 0x7F))
FRENCH = "àâäçéèêëîïôöùûüÿœÀÂÇÉÈÊËÎÏÔÖÙÛÜŸŒ«»"
CYRILLIC = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя"

MANUFACTURER = "Glyphora Fixtures"
DESIGNER = "Glyphora Developers"
LICENSE_URL = "https://openfontlicense.org"
COPYRIGHT = "Copyright 2024 The Glyphora Developers"
VERSION = "Version 1.000"

FS_SELECTION_ITALIC = 1 << 0
FS_SELECTION_BOLD = 1 << 5
FS_SELECTION_REGULAR = 1 << 6
MAC_STYLE_BOLD = 1 << 0
MAC_STYLE_ITALIC = 1 << 1
PANOSE_MONOSPACED = 9


def glyph_name(char):
    code = ord(char)
    if char == " ":
        return "space"
    if code < 0x80 and code in UV2AGL:
        return UV2AGL[code]
    return "uni%04X" % code


def rect(x0, y0, x1, y1):
    """A clockwise (filled) contour."""
    return [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]


def reversed_rect(x0, y0, x1, y1):
    """A counter-clockwise contour, which cuts a hole in a filled one."""
    return list(reversed(rect(x0, y0, x1, y1)))


def capital_i(stem_x0, stem_x1, serif_x0=None, serif_x1=None, serif_height=0, height=CAP_HEIGHT):
    """One contour: a stem, optionally with identical serifs at top and bottom.

    Mirror-symmetric top to bottom, so the measurement does not depend on whether
    the bitmap is walked from the top or from the bottom.
    """
    if not serif_height:
        return [rect(stem_x0, 0, stem_x1, height)]
    h = serif_height
    return [[
        (serif_x0, 0), (serif_x0, h), (stem_x0, h), (stem_x0, height - h),
        (serif_x0, height - h), (serif_x0, height), (serif_x1, height),
        (serif_x1, height - h), (stem_x1, height - h), (stem_x1, h),
        (serif_x1, h), (serif_x1, 0),
    ]]


def default_shape(char, advance=None):
    """(advance, contours) of the plain box standing for a character."""
    category = unicodedata.category(char)
    if char == " ":
        return advance or 250, []
    if category == "Lu" or category == "Nd":
        adv = advance or 600
        return adv, [rect(60, 0, adv - 60, CAP_HEIGHT)]
    if category == "Ll":
        adv = advance or 500
        return adv, [rect(50, 0, adv - 50, X_HEIGHT)]
    adv = advance or 300
    mid = adv // 2
    return adv, [rect(mid - 50, 0, mid + 50, 150)]


def notdef_shape(advance=None):
    adv = advance or 500
    return adv, [rect(50, 0, adv - 50, CAP_HEIGHT), reversed_rect(100, 50, adv - 100, CAP_HEIGHT - 50)]


def draw(contours, slant_degrees=0.0):
    pen = TTGlyphPen(None)
    target = pen
    if slant_degrees:
        target = TransformPen(pen, (1, 0, math.tan(math.radians(slant_degrees)), 1, 0, 0))
    for contour in contours:
        target.moveTo(contour[0])
        for point in contour[1:]:
            target.lineTo(point)
        target.closePath()
    return pen.glyph()


def name_strings(family, style, ps_name, omit=(), version=VERSION):
    strings = {
        0: COPYRIGHT,
        1: family,
        2: style,
        3: "1.000;GLPH;%s" % ps_name,
        4: "%s %s" % (family, style),
        5: version,
        6: ps_name,
        8: MANUFACTURER,
        9: DESIGNER,
        14: LICENSE_URL,
    }
    for name_id in omit:
        strings.pop(name_id, None)
    return strings


def keep_windows_names_only(font):
    """fontTools adds Macintosh records for names made by helpers; one platform
    keeps the files small and the name lookups unambiguous."""
    table = font["name"]
    table.names = [record for record in table.names if record.platformID == 3]


def build_face(family, style, ps_name, *, chars=PRINTABLE_ASCII, weight=400, bold=False,
               italic=False, fs_type=0, capital_i_shape=None, monospace_advance=None,
               omit_names=(), extra_glyphs=None, glyph_count=DEFAULT_GLYPH_COUNT, version=VERSION,
               extra_cmap=None):
    """A complete TrueType face, returned as a FontBuilder so callers can add tables.

    capital_i_shape is (advance, contours) for U+0049; extra_glyphs maps glyph names to
    (advance, contours); extra_cmap maps further code points to glyph names (of chars or
    extra_glyphs), several code points possibly sharing one glyph.
    """
    slant = 12.0 if italic else 0.0
    shapes = {".notdef": notdef_shape(monospace_advance)}
    cmap = {}
    for char in chars:
        name = glyph_name(char)
        cmap[ord(char)] = name
        if char == "I" and capital_i_shape is not None:
            shapes[name] = capital_i_shape
        else:
            shapes[name] = default_shape(char, monospace_advance)
    for name, shape in (extra_glyphs or {}).items():
        shapes[name] = shape
    cmap.update(extra_cmap or {})
    padding = 0
    while len(shapes) < glyph_count:
        shapes["pad%03d" % padding] = (monospace_advance or 500, [])
        padding += 1

    glyph_order = list(shapes)
    glyphs = {name: draw(contours, slant) for name, (_, contours) in shapes.items()}

    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.setupHead(
        unitsPerEm=UNITS_PER_EM,
        created=FIXED_TIMESTAMP,
        modified=FIXED_TIMESTAMP,
        macStyle=(MAC_STYLE_BOLD if bold else 0) | (MAC_STYLE_ITALIC if italic else 0),
    )
    fb.font.recalcTimestamp = False
    fb.setupGlyphOrder(glyph_order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    glyf = fb.font["glyf"]
    fb.setupHorizontalMetrics(
        {name: (advance, getattr(glyf[name], "xMin", 0)) for name, (advance, _) in shapes.items()})
    fb.setupHorizontalHeader(ascent=ASCENDER, descent=DESCENDER)
    fb.setupNameTable(name_strings(family, style, ps_name, omit_names, version), mac=False)

    fs_selection = 0
    if bold:
        fs_selection |= FS_SELECTION_BOLD
    if italic:
        fs_selection |= FS_SELECTION_ITALIC
    if not (bold or italic):
        fs_selection |= FS_SELECTION_REGULAR
    panose = dict(bFamilyType=2, bSerifStyle=0, bWeight=0, bProportion=0, bContrast=0,
                  bStrokeVariation=0, bArmStyle=0, bLetterForm=0, bMidline=0, bXHeight=0)
    if monospace_advance:
        panose["bProportion"] = PANOSE_MONOSPACED
    fb.setupOS2(
        version=4,
        usWeightClass=weight,
        usWidthClass=5,
        fsType=fs_type,
        fsSelection=fs_selection,
        sFamilyClass=0,
        panose=panose,
        achVendID="GLPH",
        sTypoAscender=ASCENDER,
        sTypoDescender=DESCENDER,
        sTypoLineGap=0,
        usWinAscent=ASCENDER,
        usWinDescent=-DESCENDER,
        sxHeight=X_HEIGHT,
        sCapHeight=CAP_HEIGHT,
        ySubscriptXSize=650, ySubscriptYSize=600, ySubscriptYOffset=75,
        ySuperscriptXSize=650, ySuperscriptYSize=600, ySuperscriptYOffset=350,
        yStrikeoutSize=50, yStrikeoutPosition=300,
        ulCodePageRange1=1,
    )
    fb.setupPost(
        keepGlyphNames=True,
        italicAngle=-slant,
        isFixedPitch=1 if monospace_advance else 0,
        underlinePosition=-100,
        underlineThickness=50,
    )
    return fb


def plain_i(stem_width):
    x0 = 300 - stem_width // 2
    return 600, capital_i(x0, x0 + stem_width)


# The three probe faces put their I stem on x = 375..500 units, that is exactly
# 36..48 px at 96 px per em, so the stem is 12 px wide; the serif spans are
# chosen so that max(serif row) / middle row gives the class each face shows.
PROBE_ADVANCE = 875
SERIF_I = (PROBE_ADVANCE, capital_i(375, 500, 125, 750, 63))   # 60 px / 12 px = 5.0
SLAB_I = (PROBE_ADVANCE, capital_i(375, 500, 323, 552, 104))   # 22 px / 12 px = 1.83
SANS_I = (PROBE_ADVANCE, capital_i(375, 500))                  # 12 px / 12 px = 1.0


def plain_regular():
    return build_face("Glyphora Fixture", "Regular", "GlyphoraFixture-Regular",
                      capital_i_shape=plain_i(100)).font


def plain_bold():
    return build_face("Glyphora Fixture", "Bold", "GlyphoraFixture-Bold", weight=700, bold=True,
                      capital_i_shape=plain_i(180)).font


def plain_italic():
    return build_face("Glyphora Fixture", "Italic", "GlyphoraFixture-Italic", italic=True,
                      capital_i_shape=plain_i(100)).font


def fstype_restricted():
    return build_face("Glyphora Restricted", "Regular", "GlyphoraRestricted-Regular",
                      fs_type=0x0002).font


def wider_with_weight(glyph, glyf, spread):
    """Deltas that move each point away from the glyph's vertical centre line."""
    coordinates, _, _ = glyph.getCoordinates(glyf)
    if not coordinates:
        return None
    xs = [x for x, _ in coordinates]
    centre = (min(xs) + max(xs)) / 2
    deltas = [(spread if x > centre else -spread, 0) for x, _ in coordinates]
    return deltas + [(0, 0)] * 4  # phantom points: advances do not vary


def widening_with_weight(font):
    """gvar deltas that widen every glyph towards the heaviest weight."""
    glyf = font["glyf"]
    variations = {}
    for name in font.getGlyphOrder():
        heavier = wider_with_weight(glyf[name], glyf, 60)
        variations[name] = [] if heavier is None else [TupleVariation({"wght": (0.0, 1.0, 1.0)}, heavier)]
    return variations


def variable_named_instances():
    fb = build_face("Glyphora Variable", "Regular", "GlyphoraVariable-Regular",
                    capital_i_shape=plain_i(100))
    font = fb.font
    fb.setupFvar(
        axes=[("wght", 100, 400, 900, "Weight")],
        instances=[
            dict(location={"wght": 300}, stylename="Light", postscriptfontname="GlyphoraVariable-Light"),
            dict(location={"wght": 400}, stylename="Regular", postscriptfontname="GlyphoraVariable-Regular"),
            dict(location={"wght": 700}, stylename="Bold", postscriptfontname="GlyphoraVariable-Bold"),
        ],
    )
    # FreeType builds instance PostScript names from this prefix and gives up when it
    # is missing and the family name holds a blank, even if the instances name their own.
    font["name"].setName("GlyphoraVariable", 25, 3, 1, 0x409)
    glyf = font["glyf"]
    variations = {}
    for name in font.getGlyphOrder():
        heavier = wider_with_weight(glyf[name], glyf, 60)
        lighter = wider_with_weight(glyf[name], glyf, -30)
        variations[name] = [] if heavier is None else [
            TupleVariation({"wght": (0.0, 1.0, 1.0)}, heavier),
            TupleVariation({"wght": (-1.0, -1.0, 0.0)}, lighter),
        ]
    fb.setupGvar(variations)
    fb.setupStat(
        axes=[dict(tag="wght", name="Weight", values=[
            dict(value=300, name="Light"),
            dict(value=400, name="Regular", flags=0x2),
            dict(value=700, name="Bold"),
        ])],
    )
    keep_windows_names_only(font)
    return font


def ps_name_with_quote():
    return build_face("Glyphora Quote", "Regular", 'Glyphora"Quote\\Face').font


def probe(family, shape, chars=PRINTABLE_ASCII):
    ps_name = family.replace(" ", "") + "-Regular"
    return build_face(family, "Regular", ps_name, chars=chars, capital_i_shape=shape).font


def no_capital_i():
    chars = PRINTABLE_ASCII.replace("I", "") + CYRILLIC
    return build_face("Probe Delta", "Regular", "ProbeDelta-Regular", chars=chars).font


def mono():
    return build_face("Glyphora Fixed", "Regular", "GlyphoraFixed-Regular",
                      monospace_advance=600).font


def color():
    layers = {
        "A.layer0": (600, [rect(60, 0, 300, CAP_HEIGHT)]),
        "A.layer1": (600, [rect(300, 0, 540, CAP_HEIGHT)]),
    }
    fb = build_face("Glyphora Colour", "Regular", "GlyphoraColour-Regular", extra_glyphs=layers)
    fb.setupCOLR({"A": [("A.layer0", 0), ("A.layer1", 1)]}, version=0)
    fb.setupCPAL([[(0.85, 0.15, 0.1, 1.0), (0.1, 0.35, 0.85, 1.0)]])
    return fb.font


def png(width, height, rows):
    """A PNG image; rows yields each row's raw bytes (filter byte included), so a huge image
    of one colour is compressed on the fly and stays a few kilobytes per thousand rows."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    compressor = zlib.compressobj(9)
    data = b"".join(compressor.compress(row) for row in rows) + compressor.flush()
    return b"".join((b"\x89PNG\r\n\x1a\n", chunk(b"IHDR", rows.header), chunk(b"IDAT", data),
                     chunk(b"IEND", b"")))


class SolidRows:
    """The rows of a one-colour image: 8-bit RGBA when small, 1-bit grey when large (any PNG
    decoder still expands it to four bytes a pixel, which is what an oversized glyph costs)."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.large = width > 256
        bit_depth, colour_type = (1, 0) if self.large else (8, 6)
        self.header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)

    def __iter__(self):
        row = b"\x00" + (bytes((self.width + 7) // 8) if self.large else b"\xd0\x20\x20\xff" * self.width)
        for _ in range(self.height):
            yield row


def sbix_oversized(side=8192, ppem=20):
    """A bitmap-only colour face of one strike at ppem pixels: "A" is a glyph of that size, "B"
    an image side x side pixels large, far beyond its strike (a memory bomb at 16384 and up)."""
    fb = build_face("Glyphora Sbix", "Regular", "GlyphoraSbix-Regular", chars="AB ", glyph_count=4)
    font = fb.font
    strike = SbixStrike(ppem=ppem, resolution=72)
    strike.glyphs["A"] = SbixGlyph(glyphName="A", graphicType="png ", imageData=png(ppem, ppem, SolidRows(ppem, ppem)))
    strike.glyphs["B"] = SbixGlyph(glyphName="B", graphicType="png ",
                                   imageData=png(side, side, SolidRows(side, side)))
    sbix = newTable("sbix")
    sbix.version = 1
    sbix.flags = 1
    sbix.strikes = {ppem: strike}
    font["sbix"] = sbix
    # Without outlines the face is drawn from its strike at every size, as colour emoji faces are.
    for glyph in font["glyf"].glyphs.values():
        glyph.numberOfContours = 0
    return font


def collection():
    regular = build_face("Glyphora Pair", "Regular", "GlyphoraPair-Regular",
                         capital_i_shape=plain_i(100)).font
    bold = build_face("Glyphora Pair", "Bold", "GlyphoraPair-Bold", weight=700, bold=True,
                      capital_i_shape=plain_i(180)).font
    ttc = TTCollection()
    ttc.fonts = [regular, bold]
    return ttc


def empty_ps_name():
    return build_face("Glyphora Nameless", "Regular", "GlyphoraNameless-Regular", omit_names=(6,)).font


def dot_ps_name():
    return build_face("Glyphora Hidden", "Regular", ".GlyphoraHidden").font


def no_family_name():
    return build_face("Glyphora Orphan", "Regular", "GlyphoraOrphan-Regular",
                      omit_names=(1, 2, 4, 16, 17)).font


def french_cyrillic():
    return build_face("Glyphora Multi", "Regular", "GlyphoraMulti-Regular",
                      chars=PRINTABLE_ASCII + FRENCH + CYRILLIC).font


def no_space():
    chars = PRINTABLE_ASCII.replace(" ", "")
    return build_face("Glyphora Spaceless", "Regular", "GlyphoraSpaceless-Regular", chars=chars).font


def fstype_restricted_editable():
    return build_face("Glyphora Guarded", "Regular", "GlyphoraGuarded-Regular",
                      fs_type=0x000A).font


def glyph_map_scan():
    """More than 6000 mapped characters between U+0020 and U+1FFFF, plus characters on
    both sides of that range. In code-point order the first 6000 in range end at U+1F60A:
    U+0020-U+009F (128, DEL and the C1 row included), U+4E00-U+64E3 (5860),
    U+E000, U+1F600-U+1F60A (11); U+1F60B-U+1F60F (5) lie beyond the cap. All but ASCII
    share one box glyph, and the full repertoire is a format 13 (many-to-one) subtable,
    which keeps the file small; the format 4 subtable lists the BMP part alone."""
    box = (600, [rect(60, 0, 540, CAP_HEIGHT)])
    extra = {0x1F: "box", 0x7F: "box", 0xE000: "box", 0x20000: "box"}
    for code in range(0x80, 0xA0):
        extra[code] = "box"
    for code in range(0x4E00, 0x4E00 + 5860):
        extra[code] = "box"
    for code in range(0x1F600, 0x1F610):
        extra[code] = "box"
    font = build_face("Glyphora Grid", "Regular", "GlyphoraGrid-Regular",
                      extra_glyphs={"box": box}, extra_cmap=extra).font
    mapping = font.getBestCmap()
    bmp = CmapSubtable.newSubtable(4)
    bmp.platformID, bmp.platEncID, bmp.language = 3, 1, 0
    bmp.cmap = {code: name for code, name in mapping.items() if code <= 0xFFFF}
    full = CmapSubtable.newSubtable(13)
    full.platformID, full.platEncID, full.language = 3, 10, 0
    full.cmap = dict(mapping)
    font["cmap"].tables = [bmp, full]
    return font


OPENTYPE_FEATURES = """
languagesystem DFLT dflt;
languagesystem latn dflt;

feature ccmp { sub a.salt1 by a; } ccmp;
feature liga { sub f i by f_i; } liga;
feature tnum { sub one by one.tnum; } tnum;
feature onum { sub one by one.onum; } onum;
feature salt { sub a from [a.salt1 a.salt2 a.salt3]; } salt;
feature ss01 {
    featureNames { name "Rounded forms"; };
    sub a by a.ss01;
} ss01;
feature cv01 {
    cvParameters { FeatUILabelNameID { name "Single-storey g"; }; };
    sub g by g.cv01;
} cv01;
feature kern { pos A V -80; } kern;
feature cpsp { pos A <5 0 10 0>; } cpsp;
"""


def opentype_features():
    """GSUB: ccmp (internal to shaping), liga (f i -> f_i, one glyph 700 units wide where
    f + i are 1000), tnum and onum (one), salt (a, 3 alternates), ss01 (a, UI name
    "Rounded forms"), cv01 (g, label "Single-storey g"); GPOS: kern (internal) and cpsp."""
    glyphs = {
        "f_i": (700, [rect(50, 0, 650, X_HEIGHT)]),
        "one.tnum": (600, [rect(60, 0, 540, CAP_HEIGHT)]),
        "one.onum": (600, [rect(60, 0, 540, X_HEIGHT)]),
        "a.salt1": (500, [rect(50, 0, 450, 400)]),
        "a.salt2": (500, [rect(50, 0, 450, 300)]),
        "a.salt3": (500, [rect(50, 0, 450, 200)]),
        "a.ss01": (500, [rect(100, 0, 400, X_HEIGHT)]),
        "g.cv01": (500, [rect(50, -200, 450, X_HEIGHT)]),
    }
    fb = build_face("Glyphora Features", "Regular", "GlyphoraFeatures-Regular", extra_glyphs=glyphs)
    addOpenTypeFeaturesFromString(fb.font, OPENTYPE_FEATURES)
    keep_windows_names_only(fb.font)
    return fb.font


def variable_weight_width():
    """A second variable face: wght 100-900 (default 400, as the other variable fixture)
    and wdth 75-125 (default 100); one named instance, Regular."""
    fb = build_face("Glyphora Stretch", "Regular", "GlyphoraStretch-Regular",
                    capital_i_shape=plain_i(100))
    font = fb.font
    fb.setupFvar(
        axes=[("wght", 100, 400, 900, "Weight"), ("wdth", 75, 100, 125, "Width")],
        instances=[dict(location={"wght": 400, "wdth": 100}, stylename="Regular",
                        postscriptfontname="GlyphoraStretch-Regular")],
    )
    font["name"].setName("GlyphoraStretch", 25, 3, 1, 0x409)
    fb.setupGvar(widening_with_weight(font))
    keep_windows_names_only(font)
    return font


def variable_unnamed_instances():
    """A variable face whose named instances carry no PostScript name (no postScriptNameID) and
    which has no variations PostScript name prefix (name ID 25): its family name holds a blank,
    so FreeType names none of them; the instance names must be made from the family and the
    subfamily. Instances Light 300, Regular 400 and Semi Bold 600."""
    fb = build_face("Glyphora Unnamed", "Regular", "GlyphoraUnnamed-Regular",
                    capital_i_shape=plain_i(100))
    font = fb.font
    fb.setupFvar(
        axes=[("wght", 100, 400, 900, "Weight")],
        instances=[dict(location={"wght": 300}, stylename="Light"),
                   dict(location={"wght": 400}, stylename="Regular"),
                   dict(location={"wght": 600}, stylename="Semi Bold")],
    )
    fb.setupGvar(widening_with_weight(font))
    keep_windows_names_only(font)
    return font


def slanting_deltas(glyph, glyf, degrees):
    """Deltas that shear a glyph by this many degrees, leaning right for a positive angle."""
    coordinates, _, _ = glyph.getCoordinates(glyf)
    if not coordinates:
        return None
    shear = math.tan(math.radians(degrees))
    return [(round(y * shear), 0) for _, y in coordinates] + [(0, 0)] * 4


def variable_slanted_instances():
    """A variable face with one slnt axis, -12 to 0 (default 0), and two named instances as the
    OpenType convention places them: Regular at slnt 0 and Italic at slnt -12 (outlines leaning
    12 degrees to the right). The default tables are those of the upright face."""
    fb = build_face("Glyphora Slanted", "Regular", "GlyphoraSlanted-Regular",
                    capital_i_shape=plain_i(100))
    font = fb.font
    fb.setupFvar(
        axes=[("slnt", -12, 0, 0, "Slant")],
        instances=[dict(location={"slnt": 0}, stylename="Regular", postscriptfontname="GlyphoraSlanted-Regular"),
                   dict(location={"slnt": -12}, stylename="Italic", postscriptfontname="GlyphoraSlanted-Italic")],
    )
    font["name"].setName("GlyphoraSlanted", 25, 3, 1, 0x409)
    glyf = font["glyf"]
    variations = {}
    for name in font.getGlyphOrder():
        slanted = slanting_deltas(glyf[name], glyf, 12)
        variations[name] = [] if slanted is None else [TupleVariation({"slnt": (-1.0, -1.0, 0.0)}, slanted)]
    fb.setupGvar(variations)
    keep_windows_names_only(font)
    return font


def ps_name_non_ascii():
    """A PostScript name with a letter outside ASCII, against the OpenType rules but found in the
    wild: FreeType gives no name for it; fontconfig and other programs list the face."""
    return build_face("Éclat Didone", "Regular", "ÉclatDidone-Regular").font


def collection_four():
    faces = [("Light", 300), ("Regular", 400), ("Bold", 700), ("Black", 900)]
    ttc = TTCollection()
    ttc.fonts = [build_face("Glyphora Quad", style, "GlyphoraQuad-" + style, weight=weight,
                            bold=weight >= 700).font for style, weight in faces]
    return ttc


def plain_regular_v2():
    return build_face("Glyphora Fixture", "Regular", "GlyphoraFixture-Regular",
                      capital_i_shape=plain_i(120), version="Version 2.000").font


def plain_regular_renamed_v2():
    return build_face("Glyphora Fixture", "Regular", "GlyphoraFixtureNext-Regular",
                      capital_i_shape=plain_i(120), version="Version 2.000").font


def plain_regular_unversioned():
    return build_face("Glyphora Fixture", "Regular", "GlyphoraFixtureBare-Regular",
                      capital_i_shape=plain_i(120), omit_names=(5,)).font


FIXTURES = {
    "plain-regular.ttf": plain_regular,
    "plain-bold.ttf": plain_bold,
    "plain-italic.ttf": plain_italic,
    "fstype-restricted.ttf": fstype_restricted,
    "variable-named-instances.ttf": variable_named_instances,
    "ps-name-with-quote.ttf": ps_name_with_quote,
    "measure-serif.ttf": lambda: probe("Probe Alpha", SERIF_I),
    "measure-slab.ttf": lambda: probe("Probe Beta", SLAB_I),
    "measure-sans.ttf": lambda: probe("Probe Gamma", SANS_I),
    "no-capital-i.ttf": no_capital_i,
    "mono.ttf": mono,
    "color.ttf": color,
    "collection.ttc": collection,
    "empty-ps-name.ttf": empty_ps_name,
    "dot-ps-name.ttf": dot_ps_name,
    "no-family-name.ttf": no_family_name,
    "french-cyrillic.ttf": french_cyrillic,
}

DEJAVU_SANS = pathlib.Path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
SHAPE_CHARACTERS = " aegnoRHx"


def dejavu_cut(family, ps_name, leave_out=""):
    """DejaVu Sans cut down to the fingerprint's characters (and H, x for the cap and x-heights)
    without those in leave_out, renamed, with an OS/2 table of version 4 carrying the heights
    DejaVu's outlines have (its own table is version 1, which has none)."""
    font = TTFont(str(DEJAVU_SANS))
    options = Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.hinting = False
    options.layout_features = []
    options.drop_tables += ["FFTM", "GDEF", "GPOS", "GSUB", "kern", "math", "MATH"]
    options.notdef_outline = True
    subsetter = Subsetter(options)
    subsetter.populate(text="".join(c for c in SHAPE_CHARACTERS if c not in leave_out))
    subsetter.subset(font)

    os2 = font["OS/2"]
    glyf = font["glyf"]
    cmap = font.getBestCmap()
    os2.version = 4
    os2.sxHeight = glyf[cmap[ord("x")]].yMax
    os2.sCapHeight = glyf[cmap[ord("H")]].yMax
    os2.usDefaultChar = 0
    os2.usBreakChar = 32
    os2.usMaxContext = 0

    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 2, 3, 4, 6, 16, 17):
            names.removeNames(nameID=record.nameID)
    for name_id, text in ((1, family), (2, "Regular"), (3, "1.000;GLPH;%s" % ps_name),
                          (4, "%s Regular" % family), (6, ps_name)):
        names.setName(text, name_id, 3, 1, 0x409)
    keep_windows_names_only(font)
    font["head"].created = FIXED_TIMESTAMP
    font["head"].modified = FIXED_TIMESTAMP
    font.recalcTimestamp = False
    return font


SHAPE_FIXTURES = {
    "shapes-full.ttf": lambda: dejavu_cut("Shape Full", "ShapeFull-Regular"),
    "shapes-without-g-r.ttf": lambda: dejavu_cut("Shape Without GR", "ShapeWithoutGR-Regular", "gR"),
    "shapes-without-g-n-r.ttf": lambda: dejavu_cut("Shape Without GNR", "ShapeWithoutGNR-Regular", "gnR"),
}

EXTRA_FIXTURES = {
    "no-space.ttf": no_space,
    "fstype-restricted-editable.ttf": fstype_restricted_editable,
    "glyph-map-scan.ttf": glyph_map_scan,
    "opentype-features.ttf": opentype_features,
    "variable-weight-width.ttf": variable_weight_width,
    "variable-unnamed-instances.ttf": variable_unnamed_instances,
    "variable-slanted-instances.ttf": variable_slanted_instances,
    "ps-name-non-ascii.ttf": ps_name_non_ascii,
    "collection-four.ttc": collection_four,
    "plain-regular-v2.ttf": plain_regular_v2,
    "plain-regular-renamed-v2.ttf": plain_regular_renamed_v2,
    "plain-regular-unversioned.ttf": plain_regular_unversioned,
    "sbix-oversized-glyph.ttf": sbix_oversized,
}


def main():
    default_output = pathlib.Path(__file__).resolve().parent.parent / "tests" / "fixtures" / "fonts"
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", nargs="?", type=pathlib.Path, default=default_output,
                        help="folder to write the fonts into (default: %(default)s)")
    parser.add_argument("--sbix-side", type=int, metavar="PIXELS",
                        help="write only sbix-oversized-glyph.ttf, its large glyph this many pixels a side, "
                             "into OUTPUT (a file); for trying the renderer's bounds by hand")
    args = parser.parse_args()
    if args.sbix_side:
        sbix_oversized(args.sbix_side).save(str(args.output))
        return
    extra_output = args.output.parent / "fonts-extra"
    shapes_output = args.output.parent / "fonts-shapes"
    for output, fixtures in ((args.output, FIXTURES), (extra_output, EXTRA_FIXTURES),
                             (shapes_output, SHAPE_FIXTURES)):
        output.mkdir(parents=True, exist_ok=True)
        for file_name, make in fixtures.items():
            path = output / file_name
            make().save(str(path))
            print("%6d  %s" % (path.stat().st_size, path))


if __name__ == "__main__":
    main()
