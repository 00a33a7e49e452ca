// Glyphora: the fonts used by the named open documents of Photoshop.
// Value: "OK|" then one line per font: PostScript name, family, style, separated by tabs.
var glyphoraDocumentNames = "__DOCNAMES__";

function glyphoraField(text) {
    return String(text === undefined || text === null ? "" : text).replace(/[\t\r\n]/g, " ");
}

function glyphoraFontInfo(postScriptName, cache) {
    if (cache.hasOwnProperty(postScriptName))
        return cache[postScriptName];
    var info = { family: "", style: "" };
    try {
        var font = app.fonts.getByName(postScriptName);
        if (font.postScriptName === postScriptName)
            info = { family: font.family, style: font.style };
    } catch (e) {}
    cache[postScriptName] = info;
    return info;
}

function glyphoraCollect(container, names, cache, lines) {
    for (var i = 0; i < container.layers.length; i++) {
        var layer = container.layers[i];
        if (layer.typename === "LayerSet") {
            glyphoraCollect(layer, names, cache, lines);
        } else if (layer.kind === LayerKind.TEXT) {
            var postScriptName = "";
            try {
                postScriptName = layer.textItem.font;
            } catch (e) {}
            if (postScriptName && !names.hasOwnProperty(postScriptName)) {
                names[postScriptName] = true;
                var info = glyphoraFontInfo(postScriptName, cache);
                lines.push(glyphoraField(postScriptName) + "\t" + glyphoraField(info.family) + "\t"
                    + glyphoraField(info.style));
            }
        }
    }
}

function glyphoraMain() {
    var wanted = {};
    var requested = glyphoraDocumentNames.split("\n");
    for (var i = 0; i < requested.length; i++)
        if (requested[i] !== "")
            wanted[requested[i]] = true;
    var lines = [];
    var seen = {};
    var cache = {};
    for (var d = 0; d < app.documents.length; d++) {
        var document = app.documents[d];
        if (wanted[document.name])
            glyphoraCollect(document, seen, cache, lines);
    }
    return "OK|" + lines.join("\n");
}

glyphoraMain();
