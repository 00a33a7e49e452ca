// Glyphora: applies a face to the text frames, text or characters selected in InDesign.
// Value: "OK|<count>" or "ERR|@<code>[:<argument>]". The change is one undo step under the undo name.
var glyphoraPostScriptName = "__PSNAME__";
var glyphoraUndoName = "__UNDO_NAME__";
var glyphoraReply = "";

var glyphoraTextTypes = {
    "Text": true, "Character": true, "Word": true, "Line": true, "Paragraph": true, "TextColumn": true,
    "TextStyleRange": true, "InsertionPoint": true, "Story": true
};

function glyphoraFindFont(postScriptName) {
    var fonts = app.fonts.everyItem().getElements();
    for (var i = 0; i < fonts.length; i++)
        if (fonts[i].postscriptName === postScriptName)
            return fonts[i];
    return null;
}

function glyphoraApply() {
    var font = glyphoraFindFont(glyphoraPostScriptName);
    if (font === null) {
        glyphoraReply = "ERR|@UNKNOWN_FONT:" + glyphoraPostScriptName.replace(/[\r\n]/g, " ");
        return;
    }
    var selection = app.selection;
    if (!selection || selection.length === 0) {
        glyphoraReply = "ERR|@NO_SELECTION";
        return;
    }
    var changed = 0;
    for (var i = 0; i < selection.length; i++) {
        var item = selection[i];
        if (glyphoraTextTypes[item.constructor.name]) {
            item.appliedFont = font;
            changed++;
        } else if (item.constructor.name === "TextFrame") {
            item.texts.everyItem().appliedFont = font;
            changed++;
        }
    }
    glyphoraReply = changed > 0 ? "OK|" + changed : "ERR|@NO_TEXT";
}

function glyphoraMain() {
    if (app.documents.length === 0)
        return "ERR|@NO_DOCUMENT";
    try {
        app.doScript(glyphoraApply, ScriptLanguage.JAVASCRIPT, undefined, UndoModes.ENTIRE_SCRIPT, glyphoraUndoName);
    } catch (e) {
        return "ERR|" + String(e.message || e).replace(/[\r\n]/g, " ");
    }
    return glyphoraReply;
}

glyphoraMain();
