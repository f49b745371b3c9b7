#pragma once

#include <string>

namespace razorbill {

// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks). The decoder is
// lenient: it skips bytes outside the alphabet and stops at the first "=".
class RZBase64Encode {
public:
    static std::string encode(const unsigned char* bytes, unsigned int length);

    // Decodes text into a new buffer owned by the caller (delete[]). Answers the decoded
    // length; on a decoding error the buffer is null and the length 0.
    static unsigned int decode(const std::string& text, unsigned char** out, unsigned int* outLength);

    // Allocates length * 3 / 4 + 1 bytes and decodes into them; on error prints
    // "Base64Utils: error decoding" to standard output, frees the buffer and answers 0.
    static unsigned int decodeBase64(const unsigned char* text, unsigned int length, unsigned char** out);

    // Decodes into output, which holds at least length * 3 / 4 + 1 bytes. Answers the
    // number of errors (0 when the text decoded cleanly).
    static int decodeBase64(const unsigned char* text, unsigned int length, unsigned char* output,
                            unsigned int* outLength);
};

}  // namespace razorbill
