// IGraphics: the drawing primitives on cairo (logical coordinates; angles in degrees, 0 up,
// clockwise), stroke batching, clipping and SVG. UI thread only, inside a frame.
#include "framework/graphics/IGraphics.h"

#include <librsvg/rsvg.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>

namespace
{
// Used for every arc sweep below; cairo angles are radians with 0 pointing right and increasing
// clockwise on screen.
constexpr double kPi = 3.14159265358979323846;
/// Our angles (0 up, clockwise, degrees) to cairo's (0 right, clockwise in y-down, radians).
double CairoAngle(float degrees) { return (static_cast<double>(degrees) - 90.) * kPi / 180.; }

// Maps a blend to a cairo compositing operator; a null blend and EBlend::Default both give
// CAIRO_OPERATOR_OVER.
cairo_operator_t Operator(const IBlend* blend)
{
  switch (blend ? blend->mMethod : EBlend::Default)
  {
    case EBlend::Clobber: return CAIRO_OPERATOR_SOURCE;
    case EBlend::Add: return CAIRO_OPERATOR_ADD;
    case EBlend::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case EBlend::Default: break;
  }
  return CAIRO_OPERATOR_OVER;
}
} // namespace

void IGraphics::SetSource(const IColor& color, const IBlend* blend)
{
  // The colour's alpha is multiplied by the blend weight clamped to [0, 1]; for example A = 255
  // with weight 0.5 gives 0.5, and a weight of 2 gives 1.0.
  cairo_set_source_rgba(mCr, color.R / 255., color.G / 255., color.B / 255.,
                        color.A / 255. * std::clamp(static_cast<double>(BlendWeight(blend)), 0., 1.));
  cairo_set_operator(mCr, Operator(blend));
}

// Strokes are batched: while colour, weight, method, thickness and dash stay the same, each Draw
// call only appends to one cairo path, and FlushStrokes strokes it all at once. Returns false only
// when there is no cairo context, and callers then add nothing.
bool IGraphics::BeginStroke(const IColor& color, const IBlend* blend, float thickness, float dash)
{
  if (!mCr)
    return false;
  const float weight = BlendWeight(blend);
  const EBlend method = blend ? blend->mMethod : EBlend::Default;
  if (mStroke.active && mStroke.color == color && mStroke.weight == weight && mStroke.method == method &&
      mStroke.thickness == thickness && mStroke.dash == dash)
    return true;
  // The previous batch must be stroked before mStroke is replaced; otherwise its path would be
  // drawn with the new settings.
  FlushStrokes();
  mStroke = {true, color, weight, method, thickness, dash};
  // Starts the batch with an empty path, so nothing left in the context is stroked with it.
  cairo_new_path(mCr);
  return true;
}

// Strokes the pending batch with its saved settings and leaves no batch active; it does nothing
// when no batch is open.
void IGraphics::FlushStrokes()
{
  if (!mStroke.active || !mCr)
    return;
  // Cleared first, so a call made while drawing cannot start the same batch again.
  mStroke.active = false;
  const IBlend blend(mStroke.method, mStroke.weight);
  SetSource(mStroke.color, &blend);
  cairo_set_line_width(mCr, mStroke.thickness);
  cairo_set_antialias(mCr, mDraftStrokes ? CAIRO_ANTIALIAS_FAST : CAIRO_ANTIALIAS_DEFAULT);
  if (mStroke.dash > 0.f)
  {
    const double dash = mStroke.dash;
    // A one-element dash array makes the on and off runs equal, each mStroke.dash long.
    cairo_set_dash(mCr, &dash, 1, 0.);
  }
  cairo_stroke(mCr);
  // Resets to solid lines so later strokes and FinishShape outlines are not dashed.
  cairo_set_dash(mCr, nullptr, 0, 0.);
}

void IGraphics::SetDraftStrokes(bool draft)
{
  if (draft == mDraftStrokes)
    return;
  FlushStrokes(); // what was batched keeps the antialiasing it was drawn with
  mDraftStrokes = draft;
}

// Consumes the current path right away, with the caller's blend and thickness; unlike the Draw
// calls, it does not batch.
void IGraphics::FinishShape(const IColor& color, const IBlend* blend, bool fill, float thickness)
{
  SetSource(color, blend);
  if (fill)
  {
    cairo_fill(mCr);
  }
  else
  {
    cairo_set_line_width(mCr, thickness);
    cairo_stroke(mCr);
  }
}

void IGraphics::FillRect(const IColor& color, const IRECT& r, const IBlend* blend)
{
  if (!mCr)
    return;
  // Fills are drawn at once, so pending strokes are flushed first to keep them beneath the fill,
  // in call order.
  FlushStrokes();
  cairo_rectangle(mCr, r.L, r.T, r.W(), r.H());
  FinishShape(color, blend, true);
}

void IGraphics::DrawRect(const IColor& color, const IRECT& r, const IBlend* blend, float thickness)
{
  if (!BeginStroke(color, blend, thickness, 0.f))
    return;
  cairo_rectangle(mCr, r.L, r.T, r.W(), r.H());
}

namespace
{
void RoundRectPath(cairo_t* cr, const IRECT& r, float tl, float tr, float br, float bl)
{
  // Radii are clamped to [0, half the shorter side]; a 100 by 40 rect with radius 30 gets 20. A
  // rect with negative width or height gives a limit below zero, so every radius becomes 0.
  const float limit = 0.5f * std::min(r.W(), r.H());
  auto clampR = [limit](float v) { return std::clamp(v, 0.f, std::max(limit, 0.f)); };
  tl = clampR(tl), tr = clampR(tr), br = clampR(br), bl = clampR(bl);
  // A new sub-path keeps this outline from joining the previous shape in a stroke batch.
  cairo_new_sub_path(cr);
  // Corners are traced clockwise from the top-right, each arc a quarter turn in cairo radians
  // (-pi/2 is up).
  cairo_arc(cr, r.R - tr, r.T + tr, tr, -kPi / 2., 0.);
  cairo_arc(cr, r.R - br, r.B - br, br, 0., kPi / 2.);
  cairo_arc(cr, r.L + bl, r.B - bl, bl, kPi / 2., kPi);
  cairo_arc(cr, r.L + tl, r.T + tl, tl, kPi, 3. * kPi / 2.);
  cairo_close_path(cr);
}
} // namespace

void IGraphics::FillRoundRect(const IColor& color, const IRECT& r, float cr, const IBlend* blend)
{
  FillRoundRect(color, r, cr, cr, cr, cr, blend);
}

void IGraphics::FillRoundRect(const IColor& color, const IRECT& r, float tl, float tr, float br, float bl,
                              const IBlend* blend)
{
  if (!mCr)
    return;
  FlushStrokes();
  RoundRectPath(mCr, r, tl, tr, br, bl);
  FinishShape(color, blend, true);
}

void IGraphics::DrawRoundRect(const IColor& color, const IRECT& r, float cr, const IBlend* blend, float thickness)
{
  if (!BeginStroke(color, blend, thickness, 0.f))
    return;
  RoundRectPath(mCr, r, cr, cr, cr, cr);
}

void IGraphics::DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                         float thickness)
{
  if (!BeginStroke(color, blend, thickness, 0.f))
    return;
  cairo_move_to(mCr, x1, y1);
  cairo_line_to(mCr, x2, y2);
}

void IGraphics::DrawDottedLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                               float thickness, float dashLen)
{
  // The dash is floored at 0.1 so that FlushStrokes always dashes it; a different dash value also
  // keeps dotted lines out of a solid-line batch.
  if (!BeginStroke(color, blend, thickness, std::max(dashLen, 0.1f)))
    return;
  cairo_move_to(mCr, x1, y1);
  cairo_line_to(mCr, x2, y2);
}

void IGraphics::DrawRadialLine(const IColor& color, float cx, float cy, float angle, float rMin, float rMax,
                               const IBlend* blend, float thickness)
{
  const double a = static_cast<double>(angle) * kPi / 180.;
  // 0 degrees points up and angles run clockwise, so a point lies at (cx + sin a * r, cy - cos a *
  // r); at 90 degrees and radius r this is (cx + r, cy).
  const double s = std::sin(a), c = std::cos(a);
  DrawLine(color, static_cast<float>(cx + s * rMin), static_cast<float>(cy - c * rMin),
           static_cast<float>(cx + s * rMax), static_cast<float>(cy - c * rMax), blend, thickness);
}

void IGraphics::DrawArc(const IColor& color, float cx, float cy, float r, float a1, float a2, const IBlend* blend,
                        float thickness)
{
  if (!BeginStroke(color, blend, thickness, 0.f))
    return;
  cairo_new_sub_path(mCr);
  // The angles are ordered so the arc always runs clockwise from the smaller to the larger; a1 =
  // 90, a2 = -90 sweeps from the left through the top to the right.
  cairo_arc(mCr, cx, cy, r, CairoAngle(std::min(a1, a2)), CairoAngle(std::max(a1, a2)));
}

void IGraphics::FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend)
{
  if (!mCr)
    return;
  FlushStrokes();
  // A negative radius is clamped to 0, which adds only a point.
  cairo_arc(mCr, cx, cy, std::max(r, 0.f), 0., 2. * kPi);
  FinishShape(color, blend, true);
}

void IGraphics::DrawCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend, float thickness)
{
  if (!BeginStroke(color, blend, thickness, 0.f))
    return;
  cairo_new_sub_path(mCr);
  cairo_arc(mCr, cx, cy, std::max(r, 0.f), 0., 2. * kPi);
}

namespace
{
// Adds an ellipse inscribed in r; an empty or inverted rect adds nothing, so the fill or stroke
// that follows draws nothing.
void EllipsePath(cairo_t* cr, const IRECT& r)
{
  if (r.W() <= 0.f || r.H() <= 0.f)
    return;
  cairo_save(cr);
  cairo_translate(cr, r.MW(), r.MH());
  // Scaling a unit circle gives the ellipse. The path keeps its scaled shape after cairo_restore,
  // but the line width is applied later under the restored matrix, so the outline stays evenly
  // thick.
  cairo_scale(cr, 0.5 * r.W(), 0.5 * r.H());
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0., 0., 1., 0., 2. * kPi);
  cairo_restore(cr);
}
} // namespace

void IGraphics::FillEllipse(const IColor& color, const IRECT& r, const IBlend* blend)
{
  if (!mCr)
    return;
  FlushStrokes();
  EllipsePath(mCr, r);
  FinishShape(color, blend, true);
}

void IGraphics::DrawEllipse(const IColor& color, const IRECT& r, const IBlend* blend, float thickness)
{
  if (!BeginStroke(color, blend, thickness, 0.f))
    return;
  EllipsePath(mCr, r);
}

void IGraphics::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                             const IBlend* blend)
{
  const float xs[] = {x1, x2, x3}, ys[] = {y1, y2, y3};
  FillConvexPolygon(color, xs, ys, 3, blend);
}

void IGraphics::DrawTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                             const IBlend* blend, float thickness)
{
  if (!BeginStroke(color, blend, thickness, 0.f))
    return;
  cairo_move_to(mCr, x1, y1);
  cairo_line_to(mCr, x2, y2);
  cairo_line_to(mCr, x3, y3);
  cairo_close_path(mCr);
}

void IGraphics::FillConvexPolygon(const IColor& color, const float* x, const float* y, int n, const IBlend* blend)
{
  // Fewer than three points draws nothing; x and y must each hold n values.
  if (!mCr || n < 3)
    return;
  FlushStrokes();
  cairo_move_to(mCr, x[0], y[0]);
  for (int i = 1; i < n; ++i)
    cairo_line_to(mCr, x[i], y[i]);
  cairo_close_path(mCr);
  FinishShape(color, blend, true);
}

void IGraphics::PathClipRegion(const IRECT& r)
{
  if (!mCr)
    return;
  FlushStrokes();
  // Drop any earlier control clip but keep the frame's repaint clip (saved by DrawControls).
  cairo_restore(mCr);
  // This pushes a fresh copy of the frame state, which the next PathClipRegion call (or the end of
  // the frame) pops again; this assumes an unmatched cairo_save is already on the stack. An empty
  // rect leaves only the repaint clip.
  cairo_save(mCr);
  if (!r.Empty())
  {
    cairo_rectangle(mCr, r.L, r.T, r.W(), r.H());
    cairo_clip(mCr);
  }
}

// ---- SVG ----

namespace
{
/// librsvg registers its GObject types on first use, and so do pango, gdk-pixbuf and cairo-gobject,
/// which it brings in. GObject (with GLib and GIO) stays loaded for the life of the process and
/// keeps them: a librsvg unloaded with the module and loaded again by the next load of it finds its
/// types registered and aborts the host. Before the module's first SVG, librsvg is made to stay
/// loaded for the life of the process, and with it every library it depends on.
void KeepRsvgLoaded()
{
  // Runs once per load of this module. dladdr finds the file that holds rsvg_handle_new_from_data;
  // RTLD_NOLOAD only reopens a library already loaded, and RTLD_NODELETE keeps it from being
  // unloaded. The handle is never closed, and a failure is ignored.
  static const bool kept = [] {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&rsvg_handle_new_from_data), &info) || !info.dli_fname)
      return false;
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
  }();
  (void)kept;
}

ISVG MakeSVG(RsvgHandle* handle, float dpi)
{
  if (!handle)
    return {};
  rsvg_handle_set_dpi(handle, dpi);
  // The ISVG takes over the handle's reference; g_object_unref runs when the last copy of the
  // shared_ptr is released. A null handle gives an empty ISVG.
  return ISVG(std::shared_ptr<RsvgHandle>(handle, [](RsvgHandle* p) { g_object_unref(p); }));
}
} // namespace

ISVG IGraphics::LoadSVGFromData(const char* data, size_t size)
{
  if (!data || size == 0)
    return {};
  KeepRsvgLoaded();
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(data), size, &error);
  // The parse error is only freed; failure shows up as a null handle, which gives an invalid ISVG.
  if (error)
    g_error_free(error);
  // Every SVG is loaded at a fixed 72 DPI.
  return MakeSVG(handle, 72.f);
}

void IGraphics::DrawSVG(const ISVG& svg, const IRECT& bounds, const IBlend* blend)
{
  if (!mCr || !svg.IsValid() || bounds.HasNoArea())
    return;
  FlushStrokes();
  const RsvgRectangle viewport{bounds.L, bounds.T, bounds.W(), bounds.H()};
  const float weight = BlendWeight(blend);
  // With weight below 1, the document is rendered into a group and painted with that alpha; a
  // negative weight paints nothing.
  if (weight < 1.f)
    cairo_push_group(mCr);
  // librsvg fits the document into the viewport, which is the bounds in logical coordinates.
  rsvg_handle_render_document(svg.Handle(), mCr, &viewport, nullptr);
  if (weight < 1.f)
  {
    cairo_pop_group_to_source(mCr);
    cairo_paint_with_alpha(mCr, std::max(weight, 0.f));
  }
}
