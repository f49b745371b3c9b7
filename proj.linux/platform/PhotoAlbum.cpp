/*
 * Hands the one photo album to a ServiceSlot, which owns it until it is replaced.
 */
#include "platform/PhotoAlbum.h"

#include "platform/ServiceSlot.h"

namespace {

using Slot = razorbill::ServiceSlot<PhotoAlbum>;

}  // namespace

PhotoAlbum* PhotoAlbum::shared() { return Slot::get(); }

void PhotoAlbum::install(std::unique_ptr<PhotoAlbum> album) { Slot::install(std::move(album)); }
