#pragma once
// How a scripted click names an interface widget: by the label it shows.
#include <string>

namespace ui {

// Whether a recorded label names the widget asked for: the label cut at
// "###" and then "##" (unless the marker stands at the start) equals want,
// or a "##lcd_" / "##pill_" label ends in "_" + want.
bool LabelMatches(const std::string& label, const std::string& want);

}  // namespace ui
