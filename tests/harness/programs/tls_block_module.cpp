// A library with thread-local data of its own, reached through __tls_get_addr once loaded with
// dlopen: glibc gives each thread a separate block for it, allocated with malloc on first use.

extern "C" {

__attribute__((visibility("default"))) __thread long tls_block_words[4];

__attribute__((visibility("default"))) long* tls_block_touch() {
    tls_block_words[0] = 1;
    return tls_block_words;
}
}
