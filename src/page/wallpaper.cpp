// Tiling a picture over the canvas, and the optional canvas background named after the program.

#include "page/wallpaper.h"

#include "canvas/procedures.h"

#include <cmath>
#include <string>

#include "forms/forms.h"
#include "platform/core/interaction.h"
#include "platform/pictures/picture.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/state.h"

namespace kelvo::page {
int Tile_Count(double length, double tile) {
    // Written as !(x > 0) so that a NaN, which compares false, also gives no tiles.
    if (!(tile > 0) || !(length > 0)) return 0;
    const double q = length / tile;
    return q == std::floor(q) ? int(q) : int(q) + 1;
}

// The holder and grid are hidden while painting. The grid's old picture is cleared so no earlier
// tiles remain. Then rows times columns copies are painted at (c*w, r*h). Rows follow
// GridHeightAtLayout rather than the grid's current height.
void Tile_Wallpaper_On_Canvas() {
    Form1& f = Forms().Form1();
    platform::Screen::setMousePointer(11);
    platform::Image& holder = f.ImageWallpaper(0);
    holder.setVisible(false);
    f.PictureGrid.setVisible(false);

    holder.Move(0, 0);
    holder.setStretch(false);
    const float w = holder.Width(), h = holder.Height();
    const int columns = Tile_Count(f.PictureGrid.Width(), w);
    const int rows = Tile_Count(S().GridHeightAtLayout, h);

    f.PictureGrid.setPicture(platform::Picture());
    const platform::Picture tile = holder.picture();
    if (!tile.empty())
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) f.PictureGrid.PaintPicture(tile, float(c) * w, float(r) * h);

    // The grid lines are drawn after the tiles so they lie on top of the wallpaper.
    canvas::Draw_Grid();
    f.PictureGrid.setVisible(true);
    platform::Screen::setMousePointer(0);
}

// Tries the extensions in this order and uses the first file that exists. When none exists, the
// holder is hidden and the canvas is not retiled.
void Load_Background_Wallpaper() {
    Form1& f = Forms().Form1();
    platform::Image& holder = f.ImageWallpaper(0);
    for (const char* ext : {".gif", ".jpg", ".bmp", ".wmf", ".ico"}) {
        const std::string file = AppPath(std::string(AppEXEName) + "_background" + ext);
        if (!FileExists(file)) continue;
        holder.setVisible(true);
        holder.setStretch(false);
        // A file that is no picture leaves the holder's previous picture, which is tiled.
        if (auto pic = platform::LoadPicture(file)) holder.setPicture(*pic);
        Tile_Wallpaper_On_Canvas();
        return;
    }
    holder.setVisible(false);
}

}  // namespace kelvo::page
