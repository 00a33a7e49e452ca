// Glyphora: applies a face to the text objects or characters selected in Illustrator's active document.
// Value: "OK|<count>" or "ERR|@<code>[:<argument>]".
// Illustrator cannot name an undo step: the undo name is kept for the record only.
var glyphoraPostScriptName = "__PSNAME__";
var glyphoraUndoName = "__UNDO_NAME__";

function glyphoraCollectText(items, ranges) {
    for (var i = 0; i < items.length; i++) {
        var item = items[i];
        if (item.typename === "TextFrame")
            ranges.push(item.textRange);
        else if (item.typename === "GroupItem")
            glyphoraCollectText(item.pageItems, ranges);
    }
}

function glyphoraMain() {
    if (app.documents.length === 0)
        return "ERR|@NO_DOCUMENT";
    var font;
    try {
        font = app.textFonts.getByName(glyphoraPostScriptName);
    } catch (e) {
        return "ERR|@UNKNOWN_FONT:" + glyphoraPostScriptName.replace(/[\r\n]/g, " ");
    }
    var selection = app.activeDocument.selection;
    if (!selection)
        return "ERR|@NO_SELECTION";
    var ranges = [];
    if (selection.typename === "TextRange") {
        ranges.push(selection);
    } else {
        if (selection.length === 0)
            return "ERR|@NO_SELECTION";
        glyphoraCollectText(selection, ranges);
    }
    if (ranges.length === 0)
        return "ERR|@NO_TEXT";
    for (var i = 0; i < ranges.length; i++)
        ranges[i].characterAttributes.textFont = font;
    return "OK|" + ranges.length;
}

glyphoraMain();
