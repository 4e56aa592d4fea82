/*
 * Turns a part's change notice into a signal of its model.
 */
#include "model/model_part.h"

#include "model/gallery_model.h"

void ModelPart::willChange() const {
    emit m_model.willChange();
}
