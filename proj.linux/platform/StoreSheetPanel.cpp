/*
 * Fills a panel with plain text in Chinese or, for each other language, English: a title, one
 * button on the right, and three lines that end with the address itself.
 */
#include "platform/StoreSheetPanel.h"

#include "RZKit/RZSupport/RZLanguageHelper.h"

namespace razorbill {

PanelContent StoreSheetPanel::content(const std::string& appId, const std::string& pageAddress) {
    const bool zh = RZLanguageHelper::getCurrentLanguage() == kRZLanguageChinese;
    PanelContent content;
    content.title = "App Store";
    content.right = {kClose, zh ? "关闭" : "Close"};
    content.lines.push_back((zh ? "应用编号: " : "Product: ") + appId);
    content.lines.push_back(zh ? "商店页面:" : "Store page:");
    content.lines.push_back(pageAddress);
    return content;
}

}  // namespace razorbill
