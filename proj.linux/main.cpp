// The lanternfall program. Static construction makes the game's application object, which
// registers itself as the engine's one application, before main runs; main hands control to
// the shell with the program's services.
#include "AdServices.h"
#include "AppDelegate/AppDelegate.h"
#include "PhoneServices.h"
#include "Shell.h"
#include "ToolkitScreens.h"

namespace {

AppDelegate s_application;

// The program's services: each installs itself (XxxService::install) and registers its
// script verbs (ScriptRegistry::shared().add) here, before the script is read.
void createServices() {
    createPhoneServices();
    createAdServices();
    registerToolkitScreenVerbs();
}

}  // namespace

int main(int argc, char** argv) { return razorbill::ApplicationMain(argc, argv, createServices); }
