#pragma once

// The 128-bit key of the enciphered texture archives comes from the build settings
// kGameTextureEncrptionEnable and kGameTexturePvrSecretKey1..4 (hex text such as
// "0x5a3c91e7"). Answers whether a key was handed to the texture loader: not when switched
// off, nor when a part is missing or malformed. The key is never logged.
bool applyTextureKeySetting();
