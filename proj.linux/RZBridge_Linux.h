#pragma once
// The shell's answers to the game's bridge calls (RZKit/RZSupport/RZBridge.h): the bundle
// facts, the configuration, the platform services, the ad networks, the leaderboard, share
// and analytics helpers and AppController.

namespace razorbill {

// Installs the shell's bridge table. The shell does it first thing as it starts; test
// programs that run game code with the shell's services do it before their tests.
void installShellBridge();

}  // namespace razorbill
