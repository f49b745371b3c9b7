#pragma once
// Notifications of the audio engine and the queue that brings work from the audio threads
// (background loader, music players) back to the main thread.

#include <functional>

namespace audio {

// True on the thread that started the process.
bool CDIsMainThread();

// Observers outside the engine's object model, keyed by owner so an owner can remove all of
// its entries at once. Engine objects observe through the engine's notification centre, which
// hears every notification posted here.
void CDAddObserver(const void* owner, const char* name, std::function<void()> callback);
void CDRemoveObserver(const void* owner);

// On the main thread the observers are told now; on any other thread the notification waits
// for the next CDPumpMainThread.
void CDPostNotification(const char* name);

// Runs the task on the main thread at the next CDPumpMainThread.
void CDPerformOnMainThread(std::function<void()> task);

// Delivers everything queued for the main thread, in order. Must be called on the main
// thread; the platform shell calls it once per frame. Returns the number of items delivered.
int CDPumpMainThread();

// Items queued for the main thread and not yet delivered.
int CDPendingMainThreadItems();

}  // namespace audio
