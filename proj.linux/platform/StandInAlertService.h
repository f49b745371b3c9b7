#pragma once
// Alerts on Linux. In a window an SDL message box asks the player. Headless, or when the
// script holds a press for the alert's tag, the alert stays open until the script's
// "alert TAG BUTTON" presses it; an alert the script will never press is cancelled (button
// 0) at the next frame. Every show and press is journaled ("alert").

#include <map>

#include "platform/AlertService.h"

namespace razorbill {

class StandInAlertService : public AlertService {
public:
    StandInAlertService();
    void show(const AlertRequest& request, std::function<void(int button)> pressed) override;
    bool press(int tag, int button) override;
    bool isOpen(int tag) const override;

private:
    struct OpenAlert {
        AlertRequest request;
        std::function<void(int)> pressed;
    };
    void answer(int serial, int button);
    void showMessageBox(int serial);

    std::map<int, OpenAlert> open_;  // by serial number, oldest first
    int nextSerial_ = 1;
};

}  // namespace razorbill
