#pragma once
// What the phone's share sheet and composers show, as panels (platform/ScreenPanel): the mail
// composer's recipients, subject, body and attachment with Cancel and Send; the text-message
// composer's subject, body and attachment; a social post's text, address and picture with
// Cancel and Post; the share sheet's items with a row of activities and Cancel. Texts in the
// game's language. Main thread.

#include <vector>

#include "platform/ComposeOutcome.h"
#include "platform/ScreenPanel.h"
#include "platform/ShareServices.h"

namespace razorbill {

class ComposerPanels {
public:
    // Button ids: the activities of the share sheet follow kFirstActivity in the order of activities().
    enum { kCancel = 0, kSend = 1, kFirstActivity = 10 };
    static const std::vector<const char*>& activities();

    // The pictures are autoreleased engine images, alive while the caller's frame lasts.
    static PanelContent mail(const MailComposer::Mail& mail);
    static PanelContent message(const MessageComposer::Message& message);
    static PanelContent post(const SocialComposer::Post& post);
    static PanelContent shareSheet(const std::vector<ShareSheet::Item>& items, const std::string& subject);

    // How the screen ends when the player presses the button: Send or Post sent, an activity
    // completed with its name, anything else cancelled.
    static ComposeOutcome outcome(int button);
};

}  // namespace razorbill
