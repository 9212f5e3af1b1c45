#include "plot_page.h"

#include <algorithm>
#include <cairo.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <plplot.h>
#include <sys/stat.h>
#include <utility>

#include "temporary_files.h"

namespace tools {

namespace {

struct rgb {
    int r, g, b;
};

// Index by plot_colour.
constexpr rgb palette[] = {
    {255, 255, 255},  // background
    {38, 38, 38},     // text and frame
    {222, 222, 222},  // grid
    {110, 110, 110},  // extraterrestrial
    {230, 115, 13},   // direct
    {38, 102, 204},   // diffuse
    {26, 153, 64},    // global
    {140, 60, 170},   // on the surface
    {150, 30, 30},    // warnings
};

// PLplot's complaints about the current page; a page with any is not written.
std::string plot_trouble;

extern "C" void note_trouble(const char* message) {
    if (plot_trouble.empty()) plot_trouble = message != nullptr && *message != '\0' ? message : "failed";
}

// PLplot ends the process on an error it cannot go on from; the job's
// temporary files go first, and the process ends as a failed output does.
extern "C" int before_plot_exit(const char*) {
    remove_temporary_files();
    return 3;
}

// A PNG file is whole when it decodes to the page's size.
bool png_is_whole(const std::string& path, int width, int height, std::string& why) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    const cairo_status_t status = cairo_surface_status(image);
    const bool whole = status == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(image) == width &&
                       cairo_image_surface_get_height(image) == height;
    cairo_surface_destroy(image);
    if (!whole) {
        why = status == CAIRO_STATUS_SUCCESS ? std::string("the picture has the wrong size")
                                             : std::string("the PNG file is incomplete (") +
                                                   cairo_status_to_string(status) + ")";
    }
    return whole;
}

// An SVG file is whole when the document's root element is closed at its end.
bool svg_is_whole(const std::string& path, std::string& why) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    char tail[64] = {};
    std::size_t n = 0;
    if (file != nullptr) {
        if (std::fseek(file, -static_cast<long>(sizeof tail - 1), SEEK_END) != 0) std::rewind(file);
        n = std::fread(tail, 1, sizeof tail - 1, file);
        std::fclose(file);
    }
    std::string end(tail, n);
    while (!end.empty() && std::isspace(static_cast<unsigned char>(end.back()))) end.pop_back();
    const std::string closing = "</svg>";
    if (end.size() >= closing.size() && end.compare(end.size() - closing.size(), closing.size(), closing) == 0) {
        return true;
    }
    why = "the SVG file is incomplete";
    return false;
}

struct page {
    plot_format format = plot_format::unknown;
    int width = 0;
    int height = 0;
};
page current;

}  // namespace

plot_format plot_format_of(const std::string& path) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto ends_with = [&](const char* suffix) {
        const std::string s = suffix;
        return lower.size() > s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0;
    };
    if (ends_with(".png")) return plot_format::png;
    if (ends_with(".svg")) return plot_format::svg;
    return plot_format::unknown;
}

bool open_plot_page(const std::string& path, plot_format format, int width, int height, std::string& why) {
    // PLplot ends the process when it cannot open its file: find out first.
    std::FILE* probe = std::fopen(path.c_str(), "wb");
    if (probe == nullptr) {
        why = "cannot write the plot to " + path + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(probe);

    // The cairo PNG device draws antialiased text; PLplot's own SVG device
    // writes text as <text> elements (cairo's turns it into outlines).
    plot_trouble.clear();
    current = {format, width, height};
    plsabort(note_trouble);
    plsexit(before_plot_exit);
    plsdev(format == plot_format::svg ? "svg" : "pngcairo");
    plsfnam(path.c_str());
    plspage(0.0, 0.0, width, height, 0, 0);
    const int colours = static_cast<int>(sizeof palette / sizeof palette[0]);
    plscmap0n(16);
    for (int i = 0; i < colours; ++i) plscol0(i, palette[i].r, palette[i].g, palette[i].b);
    plsetopt("verbose", "0");
    plinit();
    plfontld(1);
    set_text_size(1.0);
    return true;
}

bool close_plot_page(const std::string& path, std::string& why) {
    const int saved = errno;
    errno = 0;
    plend();
    // PLplot writes through stdio and does not say when a write failed; the
    // file itself tells. A device or a pipe has nothing to read back.
    const int error = errno;
    errno = saved;
    struct stat info;
    std::string problem;
    if (stat(path.c_str(), &info) != 0) {
        problem = std::strerror(errno);
    } else if (!plot_trouble.empty()) {
        problem = plot_trouble;
    } else if (S_ISREG(info.st_mode)) {
        const bool whole = current.format == plot_format::svg ? svg_is_whole(path, problem)
                                                              : png_is_whole(path, current.width, current.height,
                                                                             problem);
        // The reason a write failed, when the library's last call left it.
        if (!whole && (error == ENOSPC || error == EDQUOT || error == EIO || error == EFBIG)) {
            problem = std::strerror(error);
        }
        if (whole) return true;
    } else {
        return true;
    }
    why = "cannot write the plot to " + path + ": " + problem;
    return false;
}

void set_text_size(double scale) { plschr(0.0, 0.62 * scale); }

void set_line(int colour, double width, int style) {
    plcol0(colour);
    plwidth(width);
    pllsty(style);
}

std::string typeset(std::string text) {
    const std::pair<std::string, std::string> symbols[] = {
        {" um", " µm"}, {"Angstrom", "Ångström"}, {" deg", "°"}};
    for (const auto& [plain, symbol] : symbols) {
        for (std::size_t at = text.find(plain); at != std::string::npos; at = text.find(plain, at + symbol.size())) {
            text.replace(at, plain.size(), symbol);
        }
    }
    return text;
}

std::string plot_text(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '#') out += "##";
        else out += c;
    }
    return out;
}

}  // namespace tools
