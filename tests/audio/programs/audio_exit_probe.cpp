// Starts the audio engine's background work and returns from main at once, without shutting
// anything down: the process must still exit cleanly. "manager" makes the shared audio manager
// in the background; "loader" loads a sound file (argv[2]) into a new sound engine in the
// background.
#include <cstring>

#include "audio/CDAudioManager.h"
#include "audio/CDSoundEngine.h"
#include "audio/CDSoundSource.h"
#include "engine/cocoa/CCAutoreleasePool.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "manager") == 0) {
        audio::CDAudioManager::initAsynchronously(audio::kAMModeFxPlusMusic);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "loader") == 0) {
        auto* engine = new audio::CDSoundEngine();
        if (!engine->init()) return 2;
        engine::CCPoolManager::sharedPoolManager()->push();
        engine->loadBuffersAsynchronously(
            std::vector<audio::CDBufferLoadRequest*>{audio::CDBufferLoadRequest::create(0, argv[2])});
        engine::CCPoolManager::sharedPoolManager()->pop();
        engine->release();  // the loader holds the only reference now
        return 0;
    }
    return 2;
}
