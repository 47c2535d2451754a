// The track editor: Edit Track and New Track, the loop of its one-key
// commands on the current track, and the layer, width and via commands.
#pragma once
#include <cstdint>

// The silk-screen layers; 1 to 8 are copper.
inline constexpr uint8_t LAYER_SILK_UPPER = 0;
inline constexpr uint8_t LAYER_SILK_LOWER = 9;

// A track takes points through Return while it has fewer than this many.
inline constexpr uint8_t MAX_TRACK_POINTS_ADD = 253;
// The via: pad width index 16 (shown), variant B, all layers.
inline constexpr uint8_t VIA_WIDTH_INDEX = 15;
inline constexpr uint8_t VIA_FLAGS = 0x81;

struct TrackEditorState {
    // 1 when the last command was a Return that inserted a bend point.
    uint8_t bend_just_added = 0;
};
extern TrackEditorState track_editor;

// F1 and F2 at the top level (cursor inside the design area).  Each runs
// the editor until it leaves, then returns to the command loop's top.
void edit_track();
void new_track();

// The head of the editor's command loop on the current track; returns when
// the editor has left.
void track_editor_loop();

// Return: the point at the snapped cursor after the current point, with a
// 45 or 90 degree bend point first when the angle mode asks for one.
void add_track_point();

// The current track selected for the item drawer and drawn in XOR form
// (twice leaves the picture as it was), or normally.
void xor_draw_current_track();
void draw_current_track();

// Offset of the current point in the track point area.
uint16_t locate_current_point();

// Layers and vias.  The layer nibble holds the layer in bits 7-4.
void set_layer_of_whole_track(uint8_t layer_nibble);
void move_silk_points_to_layer(uint8_t layer_nibble);
// Appends the via at the current point and draws it; false after message 7.
bool place_via_at_current_point();

// The layer and width commands: "l" Seg Layer, "L" All Layer, "W" Seg
// Width, "w" All Width.
void seg_layer_command();
void all_layer_command();
void seg_width_command();
void all_width_command();
