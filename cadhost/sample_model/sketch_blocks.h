// The sketch blocks of the elements list: one small drawing per sketch kind (an I-beam, a
// channel, an angle, ...), the section at the left and the member's axis beside it, about
// 22 × 6 units around its origin, as the host keeps them in its blocks folder.
#pragma once

#include "platform/cad/drawing.h"

#include <QStringList>

#include <memory>

namespace cadhost::samples {

// The sketch kinds, as the host's block files are named.
const QStringList& sketchKinds();

// The block drawing of a kind; nullptr for an unknown kind.
std::unique_ptr<platform::cad::Drawing> buildSketchBlock(const QString& kind);

}  // namespace cadhost::samples
