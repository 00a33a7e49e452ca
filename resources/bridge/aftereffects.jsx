// Glyphora: applies a face to the text layers selected in After Effects' active composition.
// Value: "OK|<count>" or "ERR|@<code>[:<argument>]". The change is one undo group under the undo name.
var glyphoraPostScriptName = "__PSNAME__";
var glyphoraUndoName = "__UNDO_NAME__";

function glyphoraFontKnown(postScriptName) {
    // Font lookup by PostScript name exists from After Effects 24.0; older versions cannot be asked.
    if (app.fonts && typeof app.fonts.getFontsByPostScriptName === "function")
        return app.fonts.getFontsByPostScriptName(postScriptName).length > 0;
    return true;
}

function glyphoraSetFont(property) {
    if (property.numKeys > 0) {
        for (var k = 1; k <= property.numKeys; k++) {
            var keyed = property.keyValue(k);
            keyed.font = glyphoraPostScriptName;
            property.setValueAtKey(k, keyed);
        }
    } else {
        var document = property.value;
        document.font = glyphoraPostScriptName;
        property.setValue(document);
    }
    return property.value.font === glyphoraPostScriptName;
}

function glyphoraMain() {
    var comp = app.project ? app.project.activeItem : null;
    if (!(comp instanceof CompItem))
        return "ERR|@AE_NO_COMP";
    var layers = comp.selectedLayers;
    if (layers.length === 0)
        return "ERR|@AE_NO_LAYER";
    var textLayers = [];
    for (var i = 0; i < layers.length; i++)
        if (layers[i] instanceof TextLayer)
            textLayers.push(layers[i]);
    if (textLayers.length === 0)
        return "ERR|@AE_NO_TEXT_LAYER";
    var unknown = "ERR|@UNKNOWN_FONT:" + glyphoraPostScriptName.replace(/[\r\n]/g, " ");
    if (!glyphoraFontKnown(glyphoraPostScriptName))
        return unknown;
    var changed = 0;
    app.beginUndoGroup(glyphoraUndoName);
    try {
        for (var j = 0; j < textLayers.length; j++)
            if (glyphoraSetFont(textLayers[j].property("ADBE Text Properties").property("ADBE Text Document")))
                changed++;
    } finally {
        app.endUndoGroup();
    }
    return changed > 0 ? "OK|" + changed : unknown;
}

glyphoraMain();
