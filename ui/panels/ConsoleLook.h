#pragma once
// The look of the in-world consoles: dark blue window, title and button colours with light blue text, window
// rounding 2 and frame rounding 4.

namespace ui {

// Pushes the six colours (WindowBg, Border, TitleBg, TitleBgActive, Button, Text) and the two roundings.
void PushConsoleLook();
// Pops what PushConsoleLook pushed. Call it after the window's End whatever its Begin returned (a collapsed
// window included).
void PopConsoleLook();

}  // namespace ui
