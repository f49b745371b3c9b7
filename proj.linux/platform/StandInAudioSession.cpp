/*
 * Feeds the audio engine's shared session from a setting at start and from script verbs while
 * running. Both ways lead to the same methods, which journal the change before passing it on. The
 * verbs look up AudioSessionService::shared() when they run, so the table holds no pointer to a
 * service.
 */
#include "platform/StandInAudioSession.h"

#include "audio/CDAudioSession.h"
#include "platform/Configuration.h"
#include "platform/ControlScript.h"
#include "platform/Journal.h"

namespace razorbill {

namespace {

const char* const kService = "audio-session";

// Builds a verb that takes exactly one of two words and gives apply true for the first: "begin" is
// true, "end" false. run() compares with the first word alone, so it relies on check() having
// refused a third.
ScriptServiceVerb choiceVerb(const char* first, const char* second, std::function<void(bool)> apply) {
    ScriptServiceVerb verb;
    verb.minArgs = 1;
    verb.maxArgs = 1;
    const std::string a = first;
    const std::string b = second;
    verb.check = [a, b](const ScriptArgs& args) -> std::string {
        return args[0] == a || args[0] == b ? std::string() : "expected " + a + " or " + b;
    };
    verb.run = [a, apply](const ScriptArgs& args) { apply(args[0] == a); };
    return verb;
}

}  // namespace

void StandInAudioSession::start() {
    const bool other = Configuration::shared().answer(kService, "OtherAudioPlaying", "0") == "1";
    // With a setting other than "1" the session is not told anything, not even "off".
    if (other) setOtherAudioPlaying(true);
}

void StandInAudioSession::setOtherAudioPlaying(bool playing) {
    Journal::write(kService, "other-audio", {{"playing", playing ? "1" : "0"}});
    audio::CDAudioSession::sharedSession()->setOtherAudioPlaying(playing);
}

void StandInAudioSession::beginInterruption() {
    Journal::write(kService, "interruption-begin");
    audio::CDAudioSession::sharedSession()->beginInterruption();
}

void StandInAudioSession::endInterruption() {
    Journal::write(kService, "interruption-end");
    audio::CDAudioSession::sharedSession()->endInterruption();
}

ScriptVerbTable StandInAudioSession::scriptVerbs() {
    return {
        {"audio-session other-audio",
         choiceVerb("on", "off", [](bool on) { AudioSessionService::shared()->setOtherAudioPlaying(on); })},
        {"audio-session interruption", choiceVerb("begin", "end",
                                                  [](bool begin) {
                                                      if (begin) {
                                                          AudioSessionService::shared()->beginInterruption();
                                                      } else {
                                                          AudioSessionService::shared()->endInterruption();
                                                      }
                                                  })},
    };
}

}  // namespace razorbill
