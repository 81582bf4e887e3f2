// Painting a drawing's model or paper space with QPainter: the view, PNG and SVG exports.
#pragma once

#include "platform/cad/drawing.h"

#include <QPointF>
#include <QSize>
#include <QString>
#include <QTransform>

class QPainter;

namespace cadhost {

// How model space is looked at: from above (plan), or obliquely so that a building's height
// shows (x to the right, z upwards, y receding at 30 degrees, halved). Paper space is always flat.
enum class ViewKind { Plan, Oblique };
// Oblique when the model has height (any z other than 0), else plan.
ViewKind defaultView(const platform::cad::Drawing& d);
QPointF project(const platform::cad::Point& p, ViewKind view);
// The box of an entity as the view shows it.
platform::cad::Box viewBox(const platform::cad::Drawing& d, const platform::cad::Entity& e, ViewKind view);

// The transform that fits a box of drawing units into a device of the given size (y upwards).
QTransform fitTransform(const platform::cad::Box& box, const QSize& size);
// The box a space shows: its extents, or the paper for an empty paper space.
platform::cad::Box spaceBox(const platform::cad::Drawing& d, bool paperSpace, ViewKind view = ViewKind::Plan);

void paintDrawing(QPainter& painter, const platform::cad::Drawing& d, bool paperSpace, const QTransform& toDevice,
                  ViewKind view = ViewKind::Plan);

// A text as AutoCAD shows it in its style's font: control codes become their signs ("%%p" ±,
// "%%c" ⌀, "%%d" °); the Greek shape fonts ("greeks.shx", "greekc.shx") put the Greek letters
// on the Latin keys ("d" is delta); other fonts show the text as it is.
QString shownText(const QString& text, const QString& fontFile);
// The free font that stands in for a style's font file: DejaVu Sans (which has the Greek and
// Cyrillic letters) for AutoCAD's shape fonts; empty (the painter's own) for others.
QString standInFontFamily(const QString& fontFile);

// Exports the active space; false with *error on failure.
bool exportPng(const platform::cad::Drawing& d, const QString& file, const QSize& size, QString* error);
bool exportSvg(const platform::cad::Drawing& d, const QString& file, const QSize& size, QString* error);

}  // namespace cadhost
