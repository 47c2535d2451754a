// The view transform and the view commands.
#include "database/records.h"
#include "display/display.h"
#include "render/render.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"

ViewTransform view;

int16_t scale_fractional(int16_t v) {
    uint32_t magnitude = v < 0 ? uint32_t(-int32_t(v)) : uint32_t(v);
    uint32_t r = (magnitude * raster_scale + 32768u) >> 16;
    return int16_t(v < 0 ? -int32_t(r) : int32_t(r));
}

uint8_t scale_size(uint8_t s) {
    if (view.zoom_shift == ZOOM_FRACTIONAL) return uint8_t((uint32_t(s) * raster_scale + 32768u) >> 16);
    if (view.zoom_shift >= 8) return 0;
    return uint8_t(s >> view.zoom_shift);
}

int16_t transform_coordinate(int16_t v, int16_t origin) {
    int16_t d = int16_t(uint16_t(v) - uint16_t(origin));
    uint16_t z = view.zoom_shift;
    if (z == 0) return d;
    if (z == ZOOM_FRACTIONAL) return scale_fractional(d);
    if (z > 15) z = 15;
    // z - 1 arithmetic shifts, then one more whose shifted-out bit is added:
    // the nearest pixel with halves upwards, without 16-bit overflow.
    int16_t t = int16_t(d >> (z - 1));
    return int16_t((t >> 1) + (t & 1));
}

SegmentPixels transform_segment() {
    DisplayState& d = display;
    d.seg_x1 = transform_coordinate(d.seg_x1, view.view_origin_x);
    d.seg_y1 = transform_coordinate(d.seg_y1, view.view_origin_y);
    d.seg_x2 = transform_coordinate(d.seg_x2, view.view_origin_x);
    d.seg_y2 = transform_coordinate(d.seg_y2, view.view_origin_y);
    return {d.seg_x1, d.seg_y1, d.seg_x2, d.seg_y2};
}

SegmentPixels transform_segment_masked() {
    DisplayState& d = display;
    d.seg_x1 = int16_t(position_of(uint16_t(d.seg_x1)));
    d.seg_y1 = int16_t(position_of(uint16_t(d.seg_y1)));
    d.seg_x2 = int16_t(position_of(uint16_t(d.seg_x2)));
    d.seg_y2 = int16_t(position_of(uint16_t(d.seg_y2)));
    return transform_segment();
}
