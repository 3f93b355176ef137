#pragma once
// The wallpaper tiled over the canvas.

namespace kelvo::page {

// Tiles needed to cover `length` twips with tiles of `tile` twips: the quotient when whole,
// else its whole part plus one (15360 / 1500 -> 11, 15360 / 1920 -> 8). A tile or length of
// zero or less needs none, so an empty picture paints nothing.
int Tile_Count(double length, double tile);
// Tiles the picture of ImageWallpaper(0) over the canvas at its natural size, then draws the grid.
void Tile_Wallpaper_On_Canvas();
// Tiles the optional canvas background named after the program file (NAME_background.gif ...).
void Load_Background_Wallpaper();

}  // namespace kelvo::page
