#pragma once
// The widget library: the widget types beyond the base widgets (check
// boxes, text input, pickers, scroll views, tabs, menus, sliders, spinners,
// workspaces, the angle picker, the scene view, the text editor).
// initWidgetLibrary() starts the GUI toolkit and registers every library
// widget's property records and type name with the widget factory.
//
// Most of these widgets take their inner structure from widget type
// definitions; the library ships them in one GUI description,
// "widgets.cfg" in the game's data folder, which applications import.

#include <string>

namespace zq::wendel::widgets {

// initWendel(), then each library widget module's initialiser in order; a
// second call changes nothing (after the factory table was reset it
// registers again).
void initWidgetLibrary();

// The file name applications import for the library's definitions.
inline constexpr const char* widgetLibraryConfigName = "widgets.cfg";

} // namespace zq::wendel::widgets
