/*
 * Constructs the part on its gallery model; nothing else happens here.
 */
#include "model/files.h"

Files::Files(GalleryModel& model) : ModelPart(model) {}
