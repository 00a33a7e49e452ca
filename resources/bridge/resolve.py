#!/usr/bin/env python3
# Glyphora: applies a face to DaVinci Resolve's Text+ titles through Resolve's external scripting.
#
#   resolve.py FAMILY STYLE [FONT_FILE]      undo name in $GLYPHORA_UNDO_NAME
#
# Targets: the Text+ tools selected in the Fusion composition open in Resolve, else the Text+ tools of
# the title under the playhead. Font and style are set inside one undo step per composition.
# Prints one reply line: "OK|<count>[|<note>]" or "ERR|@<code>[:<argument>...]".
#
# Resolve's scripting module is imported from $RESOLVE_SCRIPT_API/Modules (Glyphora sets it, and
# RESOLVE_SCRIPT_LIB, to Resolve's documented places unless they are set already).

import contextlib
import io
import os
import sys

TEXT_PLUS = "TextPlus"


def clean(text):
    # A reply is one line: a name must not be able to start a line of its own.
    return str(text).replace("\r", " ").replace("\n", " ")


def reply(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()
    return 0


def load_module():
    api = os.environ.get("RESOLVE_SCRIPT_API", "")
    if not api:
        return None, "$RESOLVE_SCRIPT_API"
    modules = os.path.join(api, "Modules")
    if not os.path.isdir(modules):
        return None, modules
    sys.path.insert(0, modules)
    try:
        # The module talks on standard output while it looks for Resolve's library; only our reply
        # line may reach it.
        with contextlib.redirect_stdout(io.StringIO()):
            import DaVinciResolveScript as module
    except (Exception, SystemExit):
        return None, modules
    return module, modules


def text_tools(comp, selected_only):
    if comp is None:
        return []
    try:
        tools = comp.GetToolList(bool(selected_only)) or {}
    except Exception:
        return []
    found = []
    for tool in (tools.values() if hasattr(tools, "values") else tools):
        try:
            attrs = tool.GetAttrs() or {}
        except Exception:
            continue
        if attrs.get("TOOLS_RegID") == TEXT_PLUS:
            found.append(tool)
    return found


def targets(resolve, timeline):
    """(composition, Text+ tools) pairs, or an error code."""
    fusion = resolve.Fusion()
    comp = fusion.GetCurrentComp() if fusion is not None else None
    selected = text_tools(comp, True)
    if selected:
        return [(comp, selected)], None

    item = timeline.GetCurrentVideoItem()
    if item is None:
        return None, "RESOLVE_SELECT_TITLE"
    count = item.GetFusionCompCount() or 0
    if count <= 0:
        return None, "RESOLVE_NO_TEXTPLUS"
    comps = [item.GetFusionCompByIndex(index) for index in range(1, count + 1)]
    comps = [c for c in comps if c is not None]
    if not comps:
        return None, "RESOLVE_NO_COMP"
    pairs = [(c, text_tools(c, False)) for c in comps]
    pairs = [(c, tools) for c, tools in pairs if tools]
    if not pairs:
        return None, "RESOLVE_NO_TEXTPLUS"
    return pairs, None


def installed_styles(resolve, family):
    """The styles Fusion knows for the family: None when its font list cannot be read, [] when the
    family is unknown."""
    try:
        fonts = resolve.Fusion().FontManager.GetFontList()
    except Exception:
        return None
    if not isinstance(fonts, dict):
        return None
    if family not in fonts:
        return []
    styles = fonts[family]
    if isinstance(styles, dict):
        return [str(style) for style in styles.keys()]
    if isinstance(styles, (list, tuple)):
        return [str(style) for style in styles]
    return None


def main(argv):
    if len(argv) < 3 or not argv[1] or not argv[2]:
        return reply("ERR|@RESOLVE_ARGS")
    family, style = argv[1], argv[2]
    undo_name = os.environ.get("GLYPHORA_UNDO_NAME") or "Glyphora"

    module, where = load_module()
    if module is None:
        return reply("ERR|@RESOLVE_NO_MODULE:" + clean(where))
    try:
        resolve = module.scriptapp("Resolve")
    except Exception:
        resolve = None
    if resolve is None:
        return reply("ERR|@RESOLVE_UNREACHABLE")

    manager = resolve.GetProjectManager()
    project = manager.GetCurrentProject() if manager is not None else None
    timeline = project.GetCurrentTimeline() if project is not None else None
    if timeline is None:
        return reply("ERR|@RESOLVE_NO_TIMELINE")

    pairs, error = targets(resolve, timeline)
    if error:
        return reply("ERR|@" + error)

    note = None
    used_style = style
    styles = installed_styles(resolve, family)
    if styles is not None:
        if not styles:
            return reply("ERR|@RESOLVE_UNKNOWN_FONT:" + clean(family))
        if style not in styles:
            used_style = "Regular" if "Regular" in styles else styles[0]
            note = "@RESOLVE_STYLE_SUBSTITUTED:%s:%s" % (clean(style), clean(used_style))

    changed = 0
    for comp, tools in pairs:
        comp.StartUndo(undo_name)
        try:
            for tool in tools:
                tool.SetInput("Font", family)
                tool.SetInput("Style", used_style)
        finally:
            comp.EndUndo(True)
        changed += sum(1 for tool in tools if tool.GetInput("Font") == family)
    if changed == 0:
        return reply("ERR|@RESOLVE_REFUSED")
    return reply("OK|%d" % changed + ("|" + note if note else ""))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
