#pragma once
// Ship pictures: a grey, flat-shaded silhouette of a ship class's hull model in 160 x 160 pixels, uploaded as a
// texture of the render device. Free of Dear ImGui.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ui {

inline constexpr int kShipPicSize = 160;

// The picture of a ship class in a view (0 from above, 1 from the side, any other end-on): a texture id of rhi::g,
// owned by the cache, or 0 when there is none. "hulls.txt" is read on the first call only (from that call's data
// folder); each class and view is drawn once and kept for the run, a failure (0) too.
std::uint32_t ShipPic(const std::string& dataDir, std::uint32_t shipClass, int view);

// Reads the hull table text, whitespace-separated pairs of unsigned numbers (ship class, model number), up to the
// first token that is not one; a later pair for a class replaces the earlier.
void ReadHulls(const std::string& text, std::map<std::uint32_t, std::uint32_t>& hull);

// Draws a model file's bytes ("VLM1" / "VLM2") as seen in a view into kShipPicSize x kShipPicSize RGBA pixels, rows
// from the top: grey faces lit from the upper left, uncovered pixels (200, 200, 200, 0). False (rgba untouched) when
// the bytes are short, of another magic, without parts or without positions.
bool ShipPixels(const std::uint8_t* bytes, std::size_t size, int view, std::vector<std::uint8_t>& rgba);

}  // namespace ui
