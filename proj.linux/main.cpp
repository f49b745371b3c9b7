// The lanternfall program. Static construction makes the game's application object, which
// registers itself as the engine's one application, before main runs; main hands control to
// the shell with the function that wires the program's services.
#include "AdServices.h"
#include "AppDelegate/AppDelegate.h"
#include "PhoneServices.h"
#include "Shell.h"
#include "ToolkitScreens.h"
#include "platform/AdNetwork.h"
#include "platform/ControlScript.h"
#include "platform/PresentedScreens.h"
#include "platform/StandInAudioSession.h"
#include "platform/StandInMessagingClient.h"
#include "platform/StandInOfferWall.h"

namespace {

AppDelegate s_application;

// The one place the services are wired, before the script is read: each stand-in's declared
// table of "service" verbs, and the interstitial networks. The services themselves are made
// on first use (XxxService::shared() falls back to its stand-in) or as the application
// launches (the phone services, which read and write files).
void createServices() {
    razorbill::ScriptRegistry& verbs = razorbill::ScriptRegistry::shared();
    verbs.add(razorbill::shellScriptVerbs());
    verbs.add(razorbill::AdNetwork::scriptVerbs());
    verbs.add(razorbill::StandInAudioSession::scriptVerbs());
    verbs.add(razorbill::StandInMessagingClient::scriptVerbs());
    verbs.add(razorbill::StandInOfferWall::scriptVerbs());
    verbs.add(phoneServiceScriptVerbs());
    verbs.add(razorbill::PresentedScreens::scriptVerbs());
    verbs.add(toolkitScreenScriptVerbs());
    createAdServices();
}

}  // namespace

int main(int argc, char** argv) { return razorbill::ApplicationMain(argc, argv, createServices); }
