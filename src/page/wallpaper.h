#pragma once
// The wallpaper tiled over the canvas.

namespace kelvo::page {

// Tiles the picture of ImageWallpaper(0) over the canvas at its natural size, then draws the grid.
void Tile_Wallpaper_On_Canvas();
// Tiles the optional canvas background named after the program file (NAME_background.gif ...).
void Load_Background_Wallpaper();

}  // namespace kelvo::page
