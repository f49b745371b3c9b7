/* Preloaded into the program by the sound play-through. OpenAL Soft's wave backend writes every
 * device into the one file its configuration names, so a device opened later would overwrite
 * what an earlier one mixed. Each open of that file (LF_SPLIT_MIX_FILE) goes to a file of its own
 * instead: FILE.0, FILE.1, ... in order of opening, so the files also count the devices. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef FILE* (*OpenFunction)(const char*, const char*);

static int s_opened = 0;

static FILE* splitOpen(const char* name, const char* path, const char* mode) {
    OpenFunction real = (OpenFunction)dlsym(RTLD_NEXT, name);
    if (!real) return NULL;
    const char* shared = getenv("LF_SPLIT_MIX_FILE");
    if (!path || !shared || strcmp(path, shared) != 0) return real(path, mode);
    char own[4096];
    const int index = __atomic_fetch_add(&s_opened, 1, __ATOMIC_SEQ_CST);
    if (snprintf(own, sizeof own, "%s.%d", path, index) >= (int)sizeof own) return NULL;
    return real(own, mode);
}

FILE* fopen(const char* path, const char* mode) { return splitOpen("fopen", path, mode); }

FILE* fopen64(const char* path, const char* mode) { return splitOpen("fopen64", path, mode); }
