#pragma once
// The phone-service helpers of the application: the leaderboard manager, the share kit and
// the photo-album saver, made as the application launches over the services the wiring
// function installs (platform/LeaderboardService, ShareServices, PhotoAlbum, AnalyticsService).
//
// Where the services' stand-ins put their files: <data-dir>/Shared/ (share screens),
// <data-dir>/Pictures/<album>/, <data-dir>/leaderboard-board.txt (accepted scores); without
// --data-dir the documents folder stands for <data-dir>.
#include <functional>
#include <string>

class MailComposer;

// The wiring function's installation of the phone services' stand-ins, run as the
// application launches: made earlier they would make their folders before the script is
// read (a refused command line or script writes nothing).
void setPhoneServiceInstaller(std::function<void()> install);
// Installs the services and makes the helpers once; the application controller calls it as
// it launches.
void startPhoneServices();
// Ends them, the advertisement configuration and the services' stand-ins, joining their
// workers: the program's owner calls it before the main queue and the journal they post to
// and write into end.
void stopPhoneServices();

// The installed mail composer (null before createServices installs one).
MailComposer* phoneMailComposer();

// The folder the stand-ins write into, ending in "/".
std::string phoneServicesFolder();
