/*
 * Keeps each shown alert in a map under its own serial number until an answer takes it out. The
 * headless cancel, the message box and the script's press all end in answer(), reached through the
 * main queue. A queued step carries the serial rather than the tag, so two alerts with the same
 * tag stay apart, and a second answer for one serial finds no entry and is dropped.
 */
#include "platform/StandInAlertService.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/platform/linux/EAGLView.h"
#include "platform/Configuration.h"
#include "platform/ControlScript.h"
#include "platform/Journal.h"
#include "platform/MainQueue.h"

namespace razorbill {

StandInAlertService::StandInAlertService() = default;

void StandInAlertService::show(const AlertRequest& request, std::function<void(int button)> pressed) {
    const int serial = nextSerial_++;
    open_[serial] = OpenAlert{request, std::move(pressed)};
    Journal::write("alert", "show",
                   {{"tag", std::to_string(request.tag)},
                    {"title", request.title},
                    {"buttons", std::to_string(request.buttons().size())}});
    const int tag = request.tag;
    // A press still waiting in the script for this tag means nothing is queued here: the alert
    // stays in open_ until press() finds it.
    const bool scripted = ControlScript::shared().hasPending(
        [tag](const ScriptEvent& event) { return event.command == ScriptCommand::Alert && event.id == tag; });
    if (scripted) return;
    if (Configuration::shared().isHeadless()) {
        // Nobody will press it: cancelled at the next frame.
        MainQueue::post([this, serial]() { answer(serial, 0); });
    } else {
        // SDL_ShowMessageBox() blocks until the box is closed, so it is queued and show() can
        // return first.
        MainQueue::post([this, serial]() { showMessageBox(serial); });
    }
}

void StandInAlertService::showMessageBox(int serial) {
    auto it = open_.find(serial);
    if (it == open_.end()) return;
    const AlertRequest request = it->second.request;
    const std::vector<std::string> labels = request.buttons();
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < labels.size(); ++i) {
        SDL_MessageBoxButtonData button{};
        button.buttonid = static_cast<int>(i);
        button.text = labels[i].c_str();
        // Escape picks button 0, and only when the request has a cancel button.
        if (i == 0 && !request.cancelButton.empty()) button.flags = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back(button);
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    engine::EAGLView* view = engine::EAGLView::sharedEGLView();
    box.window = view ? view->window() : nullptr;
    // SDL gets bare pointers into request, labels and buttons, so these locals have to live until
    // the box returns.
    box.title = request.title.c_str();
    box.message = request.message.c_str();
    box.numbuttons = static_cast<int>(buttons.size());
    box.buttons = buttons.data();
    int chosen = 0;
    // SDL reports -1 when the box is closed without a button; that and a box that could not be
    // shown both count as button 0.
    if (SDL_ShowMessageBox(&box, &chosen) != 0 || chosen < 0) chosen = 0;
    MainQueue::post([this, serial, chosen]() { answer(serial, chosen); });
}

bool StandInAlertService::press(int tag, int button) {
    for (auto& entry : open_) {
        if (entry.second.request.tag != tag) continue;
        const int count = static_cast<int>(entry.second.request.buttons().size());
        // An alert without buttons still takes button 0, while one with two takes 0 and 1.
        if (button < 0 || button >= std::max(count, 1)) {
            Journal::write("alert", "press-refused",
                           {{"tag", std::to_string(tag)}, {"button", std::to_string(button)}});
            return false;
        }
        const int serial = entry.first;
        // Closed now, answered at the next frame like a real alert's delegate call.
        MainQueue::post([this, serial, button]() { answer(serial, button); });
        return true;
    }
    Journal::write("alert", "press-ignored",
                   {{"tag", std::to_string(tag)}, {"button", std::to_string(button)}});
    return false;
}

bool StandInAlertService::isOpen(int tag) const {
    for (const auto& entry : open_) {
        if (entry.second.request.tag == tag) return true;
    }
    return false;
}

void StandInAlertService::answer(int serial, int button) {
    auto it = open_.find(serial);
    if (it == open_.end()) return;
    // Taken out of the map before the callback runs, so the callback can show a new alert with the
    // same tag and isOpen() no longer counts this one.
    OpenAlert alert = std::move(it->second);
    open_.erase(it);
    Journal::write("alert", "pressed",
                   {{"tag", std::to_string(alert.request.tag)}, {"button", std::to_string(button)}});
    if (alert.pressed) alert.pressed(button);
}

}  // namespace razorbill
