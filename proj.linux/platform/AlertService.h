#pragma once
// System alerts: a title, a message and buttons. The answer (the index of the pressed button)
// arrives later on the main thread, never inside show().

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace razorbill {

struct AlertRequest {
    int tag = 0;
    std::string title;
    std::string message;
    // Button 0 when not empty; the other buttons follow it in order.
    std::string cancelButton;
    std::vector<std::string> otherButtons;

    std::vector<std::string> buttons() const;
};

class AlertService {
public:
    // The installed service; the program stops when none is.
    static AlertService* shared();
    static void install(std::unique_ptr<AlertService> service);
    // Shows a message with one button and nothing to do when it is pressed.
    static void showMessage(const std::string& title, const std::string& message, const std::string& button);

    virtual ~AlertService() = default;
    // pressed (may be empty) gets the index of the pressed button in request.buttons().
    virtual void show(const AlertRequest& request, std::function<void(int button)> pressed) = 0;
    // The script presses a button of the open alert with this tag; false when none is open
    // or the alert has no such button.
    virtual bool press(int tag, int button) = 0;
    virtual bool isOpen(int tag) const = 0;
};

}  // namespace razorbill
