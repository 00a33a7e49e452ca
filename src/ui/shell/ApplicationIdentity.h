#pragma once

#include <QIcon>

class QGuiApplication;

// What the desktop knows the program by: the names settings and data folders are kept under, the desktop
// entry com.sablewick.Glyphora.desktop (installed with the program) and the icon it names. The X11 window
// class is the application name, which the entry's StartupWMClass repeats, so window and entry meet.
namespace ApplicationIdentity {

inline constexpr auto kOrganizationName = "Sablewick";
inline constexpr auto kApplicationName = "Glyphora";
// The reverse-DNS identifier: the desktop entry's file name without ".desktop", and the icon's name.
inline constexpr auto kDesktopId = "com.sablewick.Glyphora";

// The program's icon: the desktop's icon theme's when it has one, else the copy built into the program.
QIcon icon();

// Names, version, desktop file name and window icon; called once, right after the application object
// is made.
void apply(QGuiApplication& application);

} // namespace ApplicationIdentity
