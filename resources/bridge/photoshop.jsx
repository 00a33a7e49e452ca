// Glyphora: applies a face to the text layers selected in Photoshop's active document.
// Value: "OK|<count>" or "ERR|@<code>[:<argument>]".
var glyphoraPostScriptName = "__PSNAME__";
var glyphoraUndoName = "__UNDO_NAME__";
var glyphoraReply = "";

function glyphoraSelectedLayerIDs() {
    // The document object model only knows the active layer; the selection comes from the action manager.
    var ids = [];
    try {
        var reference = new ActionReference();
        reference.putProperty(charIDToTypeID("Prpr"), stringIDToTypeID("targetLayersIDs"));
        reference.putEnumerated(charIDToTypeID("Dcmn"), charIDToTypeID("Ordn"), charIDToTypeID("Trgt"));
        var descriptor = executeActionGet(reference);
        if (descriptor.hasKey(stringIDToTypeID("targetLayersIDs"))) {
            var list = descriptor.getList(stringIDToTypeID("targetLayersIDs"));
            for (var i = 0; i < list.count; i++)
                ids.push(list.getReference(i).getIdentifier());
        }
    } catch (e) {}
    return ids;
}

function glyphoraCollectLayers(container, ids, found) {
    for (var i = 0; i < container.layers.length; i++) {
        var layer = container.layers[i];
        if (layer.typename === "LayerSet")
            glyphoraCollectLayers(layer, ids, found);
        else
            for (var j = 0; j < ids.length; j++)
                if (layer.id === ids[j]) {
                    found.push(layer);
                    break;
                }
    }
}

function glyphoraFontKnown(postScriptName) {
    try {
        if (app.fonts.getByName(postScriptName).postScriptName === postScriptName)
            return true;
    } catch (e) {}
    for (var i = 0; i < app.fonts.length; i++)
        if (app.fonts[i].postScriptName === postScriptName)
            return true;
    return false;
}

function glyphoraApply() {
    var document = app.activeDocument;
    var layers = [];
    var ids = glyphoraSelectedLayerIDs();
    if (ids.length > 0)
        glyphoraCollectLayers(document, ids, layers);
    if (layers.length === 0 && document.activeLayer)
        layers.push(document.activeLayer);
    var textLayers = [];
    for (var i = 0; i < layers.length; i++)
        if (layers[i].kind === LayerKind.TEXT)
            textLayers.push(layers[i]);
    if (textLayers.length === 0) {
        var active = document.activeLayer ? String(document.activeLayer.name) : "";
        glyphoraReply = "ERR|@PS_SELECT_TEXT_LAYER:" + active.replace(/[\r\n]/g, " ");
        return;
    }
    for (var k = 0; k < textLayers.length; k++)
        textLayers[k].textItem.font = glyphoraPostScriptName;
    glyphoraReply = "OK|" + textLayers.length;
}

function glyphoraMain() {
    if (app.documents.length === 0)
        return "ERR|@NO_DOCUMENT";
    if (!glyphoraFontKnown(glyphoraPostScriptName))
        return "ERR|@UNKNOWN_FONT:" + glyphoraPostScriptName.replace(/[\r\n]/g, " ");
    try {
        // One history state, named, for the whole change.
        app.activeDocument.suspendHistory(glyphoraUndoName, "glyphoraApply()");
    } catch (e) {
        return "ERR|" + String(e.message || e).replace(/[\r\n]/g, " ");
    }
    return glyphoraReply;
}

glyphoraMain();
