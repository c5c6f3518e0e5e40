// Draws the four portraits of the Lynx plug-in (154 x 157 pictures): a
// friendly machine with a screen face, lynx ears with black tufts and amber
// LED eyes, on a soft vignette in its own colour.
//   usage: lynx_faces <output directory>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Canvas size in pixels. The drawing code uses fixed coordinates for this size, with y growing
// downwards and x = 77 as the middle, so changing it crops or extends the picture without scaling
// it.
const int kWidth = 154;
const int kHeight = 157;

enum Mood { NORMAL, WIN, LOSE, MOUSEOVER };

// Sets the source colour for the next fill or stroke. A grey of 0 keeps the colour and 1 replaces
// each channel by their mean: 0xB87333 is 184, 115, 51 with mean 116.7, so grey 0.45 gives about
// 154, 116, 81.
void rgb(cairo_t* cr, unsigned colour, double grey = 0.0, double alpha = 1.0) {
    double r = ((colour >> 16) & 255) / 255.0, g = ((colour >> 8) & 255) / 255.0, b = (colour & 255) / 255.0;
    const double mean = (r + g + b) / 3.0;
    r += (mean - r) * grey;
    g += (mean - g) * grey;
    b += (mean - b) * grey;
    cairo_set_source_rgba(cr, r, g, b, alpha);
}

// Only adds the outline to the path; the caller fills or strokes it. Cairo joins the four corner
// arcs with straight edges, and the new sub-path prevents a line from an earlier current point.
// The radius must not exceed half the shorter side.
void roundedRectangle(cairo_t* cr, double x, double y, double w, double h, double radius) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// side is -1 for the left ear and 1 for the right, mirroring every x offset about cx, which is 39
// or 115.
void ear(cairo_t* cr, double side, double grey) {
    const double cx = 77 + side * 38;
    cairo_move_to(cr, cx - side * 22, 58);
    cairo_line_to(cr, cx + side * 6, 12);
    cairo_line_to(cr, cx + side * 16, 62);
    cairo_close_path(cr);
    rgb(cr, 0xB87333, grey);
    // Preserving the path lets the stroke below outline the same shape.
    cairo_fill_preserve(cr);
    rgb(cr, 0x3B2A1A, grey);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The tuft.
    cairo_move_to(cr, cx + side * 6, 12);
    cairo_line_to(cr, cx + side * 4, 0);
    cairo_line_to(cr, cx + side * 10, 10);
    cairo_close_path(cr);
    rgb(cr, 0x1A1511, grey);
    cairo_fill(cr);
}

void eye(cairo_t* cr, double cx, double cy, Mood mood, double grey) {
    rgb(cr, 0xFFB547, grey);
    if (mood == WIN) {
        cairo_set_line_width(cr, 4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // Angles grow clockwise on screen, so this arc passes through 1.5 pi, its top, and the eye
        // arches upwards. The LOSE arc passes through 0.5 pi and sags.
        cairo_arc(cr, cx, cy + 4, 9, M_PI * 1.15, M_PI * 1.85);
        cairo_stroke(cr);
        return;
    }
    if (mood == LOSE) {
        cairo_set_line_width(cr, 4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_arc(cr, cx, cy - 4, 8, M_PI * 0.2, M_PI * 0.8);
        cairo_stroke(cr);
        return;
    }
    const double radius = mood == MOUSEOVER ? 10 : 8;
    // The faint halo goes down first, 3 pixels wider than the solid disc that covers its middle.
    cairo_arc(cr, cx, cy, radius + 3, 0, 2 * M_PI);
    rgb(cr, 0xFFB547, grey, 0.25);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    rgb(cr, 0xFFB547, grey);
    cairo_fill(cr);
    // A slit pupil, turned to the viewer on mouse-over.
    cairo_save(cr);
    cairo_translate(cr, cx + (mood == MOUSEOVER ? 0 : 2), cy);
    // Squeezes a circle into the slit: radius 8 gives a pupil 6.4 high and 1.92 wide from its
    // centre. The path keeps this shape after the restore.
    cairo_scale(cr, 0.3, 1.0);
    cairo_arc(cr, 0, 0, radius * 0.8, 0, 2 * M_PI);
    cairo_restore(cr);
    rgb(cr, 0x1A1511, grey);
    cairo_fill(cr);
}

// Paints from back to front, so the order of the parts decides what covers what.
void draw(cairo_t* cr, Mood mood) {
    const double grey = mood == LOSE ? 0.45 : 0.0;
    // Vignette in the player's amber.
    cairo_pattern_t* vignette = cairo_pattern_create_radial(77, 80, 10, 77, 80, 110);
    // These stops bypass rgb and fade by hand: at grey 0.45 the centre becomes 0.46, 0.3375,
    // 0.205.
    cairo_pattern_add_color_stop_rgb(vignette, 0, 0.55 - grey * 0.2, 0.36 - grey * 0.05, 0.16 + grey * 0.1);
    cairo_pattern_add_color_stop_rgb(vignette, 1, 0.12, 0.10, 0.09);
    cairo_set_source(cr, vignette);
    cairo_paint(cr);
    cairo_pattern_destroy(vignette);

    // Shoulders: a brass-trimmed case.
    roundedRectangle(cr, 22, 128, 110, 40, 14);
    // The case reaches y = 168, below the 157-pixel canvas, so its lower corners are cut off.
    rgb(cr, 0x5A4630, grey);
    cairo_fill_preserve(cr);
    rgb(cr, 0xC9A45C, grey);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);

    // Drawn before the head, which then covers the inner base of each ear.
    ear(cr, -1, grey);
    ear(cr, 1, grey);

    // Head with its screen.
    const double nod = mood == MOUSEOVER ? 3 : 0;
    // nod moves the head, screen and features down together; ears and case stay in place.
    roundedRectangle(cr, 27, 40 + nod, 100, 88, 22);
    rgb(cr, 0xB87333, grey);
    cairo_fill_preserve(cr);
    rgb(cr, 0x3B2A1A, grey);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    roundedRectangle(cr, 38, 52 + nod, 78, 62, 14);
    rgb(cr, 0x1E1A17, grey);
    cairo_fill(cr);

    eye(cr, 60, 74 + nod, mood, grey);
    eye(cr, 94, 74 + nod, mood, grey);

    // Nose and mouth.
    cairo_move_to(cr, 72, 90 + nod);
    cairo_line_to(cr, 82, 90 + nod);
    cairo_line_to(cr, 77, 96 + nod);
    cairo_close_path(cr);
    rgb(cr, 0xE2C275, grey);
    cairo_fill(cr);
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The frown is the top of a circle centred low, the smile the bottom of one centred higher.
    if (mood == LOSE)
        cairo_arc(cr, 77, 110 + nod, 8, M_PI * 1.2, M_PI * 1.8);
    else
        cairo_arc(cr, 77, 98 + nod, mood == WIN ? 10 : 6, M_PI * 0.2, M_PI * 0.8);
    rgb(cr, 0xE2C275, grey);
    cairo_stroke(cr);

    // Whiskers as LED lines.
    cairo_set_line_width(cr, 1.5);
    // Rows lie 4 pixels apart at the inner ends and 7 at the outer, so the whiskers fan out. One
    // stroke paints all six.
    for (int i = -1; i <= 1; ++i) {
        cairo_move_to(cr, 58, 98 + nod + i * 4);
        cairo_line_to(cr, 40, 96 + nod + i * 7);
        cairo_move_to(cr, 96, 98 + nod + i * 4);
        cairo_line_to(cr, 114, 96 + nod + i * 7);
    }
    rgb(cr, 0xFFB547, grey, 0.8);
    cairo_stroke(cr);

    if (mood == WIN) {
        // A sparkle by the ear.
        cairo_save(cr);
        cairo_translate(cr, 128, 34);
        for (int i = 0; i < 4; ++i) {
            // The rotation accumulates, so the four passes point the same spike in four
            // directions.
            cairo_rotate(cr, M_PI / 2);
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, 3, 3);
            cairo_line_to(cr, 0, 12);
            cairo_line_to(cr, -3, 3);
            cairo_close_path(cr);
        }
        cairo_restore(cr);
        // Set after the restore, which would otherwise bring back the previous colour; the path
        // survives it.
        rgb(cr, 0xFFE7A8);
        cairo_fill(cr);
    }
    if (mood == LOSE) {
        // A drop of sweat.
        cairo_move_to(cr, 116, 44);
        cairo_curve_to(cr, 124, 56, 124, 62, 116, 62);
        cairo_curve_to(cr, 108, 62, 108, 56, 116, 44);
        // Set directly, so the drop keeps its blue on the greyed face.
        cairo_set_source_rgb(cr, 0.56, 0.78, 0.91);
        cairo_fill(cr);
    }
}

} // namespace

// Returns 2 on wrong usage and 1 at the first picture that cannot be written; pictures written
// before it remain.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const struct {
        Mood mood;
        const char* name;
    } faces[] = {{NORMAL, "lynx_normal.png"}, {WIN, "lynx_win.png"}, {LOSE, "lynx_lose.png"},
                 {MOUSEOVER, "lynx_mouseover.png"}};
    for (const auto& face : faces) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
        cairo_t* cr = cairo_create(surface);
        draw(cr, face.mood);
        cairo_destroy(cr);
        const std::string path = std::string(argv[1]) + "/" + face.name;
        const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
        // Released before the status check, so the early return does not leak the surface.
        cairo_surface_destroy(surface);
        if (status != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), cairo_status_to_string(status));
            return 1;
        }
    }
    return 0;
}
