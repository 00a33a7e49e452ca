#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

// The one place for the addresses of the web services the program talks to. Each base has a built-in
// https address that an environment variable may replace (tests point it at a loopback server):
// GLYPHORA_GOOGLE_FONTS_SITE, GLYPHORA_GOOGLE_FONTS_CSS_API and GLYPHORA_MYFONTS_SITE. A replacement is
// taken only as an https address, or as an http address of this machine (127.0.0.1, ::1, localhost); any
// other value is ignored with a warning on stderr. Read at every call.
namespace WebAddresses {

// https://fonts.google.com: catalogue metadata, download manifests, specimen pages.
QUrl googleFontsSite();
// https://fonts.googleapis.com: the CSS API that hands out subset fonts.
QUrl googleFontsCssApi();
// https://fonts.adobe.com: the Adobe Fonts search page the Adobe Fonts pane opens. Not replaceable: the
// program only opens it in the user's web browser.
QUrl adobeFontsSite();
// https://www.myfonts.com: the WhatTheFont page, only ever opened in the user's browser.
QUrl myFontsSite();

// The base with the path appended (after any path the base carries) and no query.
QUrl resolved(const QUrl& base, const QString& path);

// The address with exactly these query items, in order. Keys and values are percent-encoded as UTF-8,
// everything but letters, digits and "-._~": "+", "&", "=", "#" and "%" inside a value stay part of it
// (a bare "+" would read as a space on the server).
QUrl withQuery(const QUrl& url, const QList<std::pair<QString, QString>>& items);

// Whether an address found in a web answer (a font file of a manifest, a font in a stylesheet) may be
// fetched: https always; http only to this machine, and only while one of the bases has been replaced by
// an http address of this machine. Every other scheme (file:, data:, qrc:, ...) is refused.
bool isFetchable(const QUrl& url);

bool isLoopbackHost(const QString& host);

} // namespace WebAddresses
