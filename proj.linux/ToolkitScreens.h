#pragma once
// Script verbs for the phone's presented screens (`service screens player on|off`, whether
// the player or the script answers them, is PresentedScreens'):
//
//   service present message|facebook|twitter|weibo
//                                     shares the frame as the menu's share button does, through
//                                     that composer instead of the share sheet
//   service present store-sheet APPID the store product sheet of a game
//   service present photo-album       saves the frame through the photo album saver, with its
//                                     waiting overlay
//
// The game itself opens none of the screens of `present`: they belong to the platform's
// toolkit, and the script opens them as their callers would: in the director's update, on the
// frame after the line's.

#include "platform/ControlScript.h"

// The verbs above, wired in the program's createServices before the script is read.
razorbill::ScriptVerbTable toolkitScreenScriptVerbs();
