/*
 * Defines the store's static members; the purge only nulls the pointer and deletes nothing.
 */
#include "engine/support/user_default/CCUserDefault.h"

namespace engine {

CCUserDefault* CCUserDefault::s_pUserDefault = nullptr;
std::string CCUserDefault::s_filePath;

void CCUserDefault::purgeSharedUserDefault() { s_pUserDefault = nullptr; }

}  // namespace engine
