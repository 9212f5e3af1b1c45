#include "plot_page.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <plplot.h>
#include <sys/stat.h>
#include <utility>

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
    plend();
    struct stat info;
    // An empty regular file is a page PLplot failed to write; a device or a
    // pipe has no size to tell.
    if (stat(path.c_str(), &info) != 0 || (S_ISREG(info.st_mode) && info.st_size == 0)) {
        why = "cannot write the plot to " + path;
        return false;
    }
    return true;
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
