// One picture drawn with PLplot into a PNG or SVG file: the device chosen by
// the file's ending, a white page of a fixed size in pixels, the tools' line
// colours, and the text of SVG files kept as text.
//
// PLplot keeps one current picture per process: open a page, draw, close it,
// before the next.
#pragma once

#include <string>

namespace tools {

enum class plot_format { png, svg, unknown };

// By the file's ending, ignoring case: .png or .svg.
plot_format plot_format_of(const std::string& path);

// Colours of colour map 0, by what they draw.
enum plot_colour : int {
    colour_background = 0,
    colour_text = 1,
    colour_grid = 2,
    colour_extraterrestrial = 3,
    colour_direct = 4,
    colour_diffuse = 5,
    colour_global = 6,
    colour_surface = 7,
    colour_warning = 8,
};

// Opens a page of `width` x `height` pixels writing to `path` as `format`.
// False with `why` when the file cannot be created.
bool open_plot_page(const std::string& path, plot_format format, int width, int height, std::string& why);

// Ends the picture and writes the file; false with `why` when PLplot
// complained or the file is not whole: a PNG that does not decode to the
// page's size, an SVG document that is not closed. A file that is not a
// regular file (a device) is not read back.
bool close_plot_page(const std::string& path, std::string& why);

// Character height relative to the page's base size (1 is the tools' body text).
void set_text_size(double scale);

// A straight-line segment style: 1 solid, 2 dashed, 3 dotted.
void set_line(int colour, double width, int style);

// The tools' plain-text descriptions with the symbols a picture can show:
// " um" as " µm", "Angstrom" as "Ångström", " deg" as "°".
std::string typeset(std::string text);

// Text as PLplot takes it from plain UTF-8: '#' is PLplot's escape character.
std::string plot_text(const std::string& text);

}  // namespace tools
