// Uses each installed library once, through its own include root.
#include <cstdio>
#include <cstring>

#include "RZKit/RZKit.h"
#include "audio/SimpleAudioEngine.h"
#include "engine/engine.h"
#include "network/HttpRequest.h"

int main() {
    razorbill::RZJSON* json = razorbill::RZJSON::create();
    // A null result or one of another type casts to null, and the next line passes that on, so a
    // failed parse ends as a null lamp instead of a crash.
    auto* dictionary = dynamic_cast<engine::CCDictionary*>(json->objectWithString("{\"lamp\": \"lit\"}"));
    auto* lamp = dictionary ? dynamic_cast<engine::CCString*>(dictionary->objectForKey("lamp")) : nullptr;
    engine::CCHttpRequest request;
    request.setUrl("http://127.0.0.1/");
    const long audioType = audio::SimpleAudioEngine::sharedEngine()->getClassTypeInfo();
    std::printf("consumer: lamp %s, url %s, audio type %ld\n", lamp ? lamp->getCString() : "-",
                request.getUrl(), audioType);
    // Only the parsed value decides the exit status: "lit" gives 0, a null lamp or other text
    // gives 1. The URL and audio type are just printed.
    return lamp && std::strcmp(lamp->getCString(), "lit") == 0 ? 0 : 1;
}
