#pragma once
// The phone-service helpers of the application: the leaderboard manager, the share kit and
// the photo-album saver, made as the application launches over the services the wiring
// function installed before the start (platform/LeaderboardService, ShareServices, PhotoAlbum,
// AnalyticsService; they end with the program's part "services", after these helpers).
//
// Where the services' stand-ins put their files: <data-dir>/Shared/ (share screens),
// <data-dir>/Pictures/<album>/, <data-dir>/leaderboard-board.txt (accepted scores); without
// --data-dir the documents folder stands for <data-dir>.
#include <string>

class MailComposer;

// Makes the helpers once; the application controller calls it as it launches.
void startPhoneServices();
// Ends them and the advertisement configuration, joining the picture saver: the program's
// owner calls it before the services they use are uninstalled.
void stopPhoneServices();

// The installed mail composer (null before createServices installs one).
MailComposer* phoneMailComposer();

// The folder the stand-ins write into, ending in "/": only named, made by whoever first
// writes there (the data folder, checked as the program starts, or the documents folder).
std::string phoneServicesFolder();
