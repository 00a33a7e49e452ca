// Glyphora: the fonts used by the named open documents of InDesign, missing ones included.
// Value: "OK|" then one line per font: PostScript name, family, style, separated by tabs.
var glyphoraDocumentNames = "__DOCNAMES__";

function glyphoraField(text) {
    return String(text === undefined || text === null ? "" : text).replace(/[\t\r\n]/g, " ");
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
        var fonts = document.fonts.everyItem().getElements();
        for (var f = 0; f < fonts.length; f++) {
            var font = fonts[f];
            var postScriptName = "";
            var family = "";
            var style = "";
            try {
                postScriptName = font.postscriptName;
            } catch (e) {}
            try {
                family = font.fontFamily;
                style = font.fontStyleName;
            } catch (e) {}
            lines.push(glyphoraField(postScriptName) + "\t" + glyphoraField(family) + "\t" + glyphoraField(style));
        }
    }
    return "OK|" + lines.join("\n");
}

glyphoraMain();
