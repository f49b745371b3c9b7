#pragma once
// The stand-ins of the phone services this program reaches through the leaderboard, share,
// analytics and photo-album helpers. Their "service ..." script verbs are registered at
// start-up, before the control script is read; the services themselves are made when the
// application launches, since they read and write files (a refused command line or script
// writes nothing).
//
//   service leaderboard sign-in WORDS   signed-in | login-signed-in | login-cancelled |
//                                       login-failed TEXT | failed TEXT
//   service leaderboard report ok|fail [TEXT]
//   service mail|message|share-sheet|social outcome WORDS
//                                       sent | saved | cancelled | failed TEXT |
//                                       completed ACTIVITY (the share sheet)
//   service photo-album ok|fail [TEXT]
//
// Where their files go: <data-dir>/Shared/ (share screens), <data-dir>/Pictures/<album>/,
// <data-dir>/leaderboard-board.txt (accepted scores); without --data-dir the documents
// folder stands for <data-dir>.
#include <string>

#include "platform/ControlScript.h"

class MailComposer;

// The stand-ins' "service ..." verbs (leaderboard, mail, message, share-sheet, social,
// photo-album), wired before the script is read.
razorbill::ScriptVerbTable phoneServiceScriptVerbs();
// Makes the services once; the application controller calls it as it launches.
void startPhoneServices();
// Ends them (and the advertisement configuration), joining their workers: the program's
// owner calls it before the main queue and the journal they post to and write into end.
void stopPhoneServices();

// The mail composer stand-in (null before startPhoneServices).
MailComposer* phoneMailComposer();

// The folder the stand-ins write into, ending in "/".
std::string phoneServicesFolder();
