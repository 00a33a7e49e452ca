// Glyphora: the fonts used by the named open documents of Illustrator, missing ones included, from
// each document's XMP font list.
// Value: "OK|" then one line per font: PostScript name, family, style, separated by tabs.
var glyphoraDocumentNames = "__DOCNAMES__";

function glyphoraField(text) {
    return String(text === undefined || text === null ? "" : text).replace(/[\t\r\n]/g, " ");
}

function glyphoraXmlText(text) {
    return text.replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&quot;/g, "\"").replace(/&apos;/g, "'")
        .replace(/&amp;/g, "&");
}

// One entry's field, written as an element or as an attribute.
function glyphoraXmpField(entry, name) {
    var element = new RegExp("<stFnt:" + name + ">([^<]*)</stFnt:" + name + ">").exec(entry);
    if (element)
        return glyphoraXmlText(element[1]);
    var attribute = new RegExp("stFnt:" + name + "=\"([^\"]*)\"").exec(entry);
    return attribute ? glyphoraXmlText(attribute[1]) : "";
}

function glyphoraMain() {
    var wanted = {};
    var requested = glyphoraDocumentNames.split("\n");
    for (var i = 0; i < requested.length; i++)
        if (requested[i] !== "")
            wanted[requested[i]] = true;
    var lines = [];
    for (var d = 0; d < app.documents.length; d++) {
        var document = app.documents[d];
        if (!wanted[document.name])
            continue;
        var xmp = "";
        try {
            xmp = document.XMPString;
        } catch (e) {}
        var fonts = /<xmpTPg:Fonts>([\s\S]*?)<\/xmpTPg:Fonts>/.exec(xmp);
        if (!fonts)
            continue;
        var entries = fonts[1].split(/<rdf:li\b/);
        for (var j = 1; j < entries.length; j++) {
            var postScriptName = glyphoraXmpField(entries[j], "fontName");
            var family = glyphoraXmpField(entries[j], "fontFamily");
            var style = glyphoraXmpField(entries[j], "fontFace");
            if (postScriptName || family)
                lines.push(glyphoraField(postScriptName) + "\t" + glyphoraField(family) + "\t" + glyphoraField(style));
        }
    }
    return "OK|" + lines.join("\n");
}

glyphoraMain();
