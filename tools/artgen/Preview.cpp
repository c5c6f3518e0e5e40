// A mock-up of the playing screen composed from the generated files, written
// beside the contact sheet so that the pieces can be judged together.
#include <cairo.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

#include "Art.h"
#include "FlicReader.h"
#include "Fonts.h"
#include "Modules.h"

namespace art {
namespace {

// Composes 800 x 600 mock-up screens out of generated files: the two functions at the end place
// pieces on a Screen at fixed coordinates and save it as a PNG. Still pictures go through blit and
// animation frames through flic, and both end in paint. Text, also the captions of button and bar,
// is looked up in the glyph tables and blitted cell by cell from the font sheets. Later calls
// cover earlier ones, so panels come before what lies on them. The files must exist beforehand,
// since a picture that cannot be read throws.
class Screen {
 public:
  explicit Screen(const std::string& dir) : dir_(dir), canvas_(800, 600) { canvas_.clear(hex(0)); }
  // The cache owns the surfaces that png() returns, so callers must not destroy them or keep them
  // longer than the Screen.
  ~Screen() {
    for (auto& p : pngs_) cairo_surface_destroy(p.second);
  }

  // Loads a picture on its first use and keeps it by relative path, because sheets such as the
  // fonts are asked for once per character.
  cairo_surface_t* png(const std::string& rel) {
    auto it = pngs_.find(rel);
    if (it != pngs_.end()) return it->second;
    cairo_surface_t* s = cairo_image_surface_create_from_png((dir_ + "/" + rel).c_str());
    // Cairo reports a failed load through the status of the returned surface, not through a null
    // pointer.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error("preview: cannot read " + rel);
    pngs_[rel] = s;
    return s;
  }

  // Part (sx, sy, w, h) of a picture at (x, y); keyed pictures drop 0x404040.
  void blit(const std::string& rel, int sx, int sy, int w, int h, int x, int y, bool keyed = false) {
    cairo_surface_t* s = png(rel);
    // The key is removed in a temporary copy, so the cached picture stays intact for later calls.
    // This branch reads the pixels directly, so the rectangle must lie inside the picture.
    if (keyed) {
      cairo_surface_t* k = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
      cairo_surface_flush(s);
      const unsigned char* src = cairo_image_surface_get_data(s);
      int ss = cairo_image_surface_get_stride(s);
      unsigned char* dst = cairo_image_surface_get_data(k);
      int ds = cairo_image_surface_get_stride(k);
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
          // The top byte is forced to opaque, so only the colour decides: 0xFF404040 becomes 0,
          // fully transparent, while 0xFF404041 stays as it is.
          uint32_t p = reinterpret_cast<const uint32_t*>(src + (sy + j) * ss)[sx + i] | 0xFF000000u;
          reinterpret_cast<uint32_t*>(dst + j * ds)[i] = (p & 0xFFFFFF) == 0x404040 ? 0 : p;
        }
      // Cairo must be told that the pixels were written behind its back before the surface is used
      // as a source.
      cairo_surface_mark_dirty(k);
      paint(k, 0, 0, w, h, x, y);
      cairo_surface_destroy(k);
      return;
    }
    paint(s, sx, sy, w, h, x, y);
  }

  void flic(const std::string& rel, int frame, int x, int y, bool keyed = false) {
    flicwriter::FlcFile f = flicwriter::readFlcFile(dir_ + "/" + rel);
    // The frame number wraps round, so a number past the end still picks a frame: 17 in an
    // animation of ten frames shows frame 7.
    const std::vector<uint8_t>& px = f.pixels.at(static_cast<size_t>(frame) % f.pixels.size());
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, f.width, f.height);
    unsigned char* d = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int j = 0; j < f.height; ++j)
      for (int i = 0; i < f.width; ++i) {
        uint8_t v = px[static_cast<size_t>(j) * f.width + i];
        // With keyed set, palette index 0 is transparent whatever its colour is; blit, in
        // contrast, compares the colour itself.
        const flicwriter::Rgb& c = f.palette[v];
        reinterpret_cast<uint32_t*>(d + j * stride)[i] =
            keyed && v == 0 ? 0 : 0xFF000000u | (c.r << 16) | (c.g << 8) | c.b;
      }
    cairo_surface_mark_dirty(s);
    paint(s, 0, 0, f.width, f.height, x, y);
    cairo_surface_destroy(s);
  }

  // Text in one of the game's bitmap fonts, as the program draws it.
  void text(int type, int variant, const std::string& s, int x, int y, bool centred = false, int width = 0) {
    const GlyphTable* t = table(type, variant);
    // A type and variant without a table draws nothing.
    if (!t) return;
    const char* sheet = type <= 2   ? "gfx/fonts/font1.png"
                        : type <= 4 ? "gfx/fonts/font2.png"
                        : type == 5 ? "gfx/fonts/font6X8.png"
                                    : "gfx/fonts/chatfont.png";
    // Text wider than the given width starts left of x, as the difference turns negative.
    if (centred) x += (width - textWidth(type, s)) / 2;
    // The bytes are read as unsigned so that codes above 127 can match. A character without a
    // glyph is skipped and takes no room, here as in textWidth.
    for (unsigned char ch : s)
      for (const Glyph& g : t->glyphs)
        if (g.code == ch) {
          blit(sheet, g.x, g.y, g.width, g.height, x, y, type <= 2);
          x += g.width;
          break;
        }
  }
  int textWidth(int type, const std::string& s) {
    // Widths are taken from variant 0 whatever variant is drawn, so centring relies on the
    // variants having equal widths. The type must have a variant 0; there is no null check here or
    // in glyphHeight.
    const GlyphTable* t = table(type, 0);
    int w = 0;
    for (unsigned char ch : s)
      for (const Glyph& g : t->glyphs)
        if (g.code == ch) {
          w += g.width;
          break;
        }
    return w;
  }
  int glyphHeight(int type, char c) {
    for (const Glyph& g : table(type, 0)->glyphs)
      if (g.code == static_cast<unsigned char>(c)) return g.height;
    return 0;
  }

  void button(int x, int y, const std::string& caption, int type, int state = 0) {
    // Types 2 and 3 of the button table: 102 x 22.
    int cellY = type == 2 ? 0 : 22;
    int font = type == 2 ? 3 : 4;
    // Maps the state, which must be 0 to 3, to a font variant. States 2 and 3 also take the
    // right-hand cell of the sheet, and state 2 lowers the caption by one pixel.
    int variant[4] = {0, 1, 3, 4};
    blit("gfx/menu_items/buttons.png", state >= 2 ? 102 : 0, cellY, 102, 22, x, y);
    // The first character stands for the height of the whole caption: a glyph 8 high in the 22
    // high button starts 7 pixels down.
    int ty = y + (22 - glyphHeight(font, caption.empty() ? ' ' : caption[0])) / 2;
    text(font, variant[state], caption, x, ty + (state == 2 ? 1 : 0), true, 102);
  }

  // A 438 x 22 bar (button types 4 to 8) with its caption and marks.
  void bar(int x, int y, const std::string& caption, int type, bool pressed) {
    int cellY = type == 8 ? (pressed ? 286 : 264) : (pressed ? 242 : 220);
    int font = type == 8 ? 4 : 3;
    blit("gfx/menu_items/buttons.png", 0, cellY, 438, 22, x, y);
    int variant = pressed ? 3 : 0;
    text(font, variant, caption, x, y + (22 - glyphHeight(font, caption[0])) / 2, true, 438);
    // A mark is also chosen for type 4, but only types 5 and up draw one.
    std::string mark = type == 5 ? "x" : type == 6 ? "o" : pressed ? "h" : "d";
    // The marks are drawn in font 3 even when the caption uses font 4, so their height is measured
    // in font 3 too.
    int my = y + (22 - glyphHeight(font == 4 ? 3 : font, mark[0])) / 2;
    if (type >= 5) {
      text(3, variant, mark, x + 20, my);
      // Subtracting the width of the mark makes it end 20 pixels before the right edge, mirroring
      // the left one.
      text(3, variant, mark, x + 438 - 20 - textWidth(3, mark), my);
    }
  }

  void write(const std::string& path) {
    if (cairo_surface_write_to_png(canvas_.surface(), path.c_str()) != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error("cannot write " + path);
  }

 private:
  const GlyphTable* table(int type, int variant) {
    // The tables are built on first use and not changed afterwards, so the pointers returned stay
    // valid as long as the Screen.
    if (tables_.empty()) tables_ = glyphTables();
    for (const GlyphTable& t : tables_)
      if (t.fontType == type && t.variant == variant) return &t;
    return nullptr;
  }
  void paint(cairo_surface_t* s, int sx, int sy, int w, int h, int x, int y) {
    cairo_t* cr = canvas_.cr();
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    // Shifting the source by (x - sx, y - sy) brings its pixel (sx, sy) to (x, y). The clip hides
    // the rest of the sheet, and restoring the state lifts it for the next call.
    cairo_set_source_surface(cr, s, x - sx, y - sy);
    cairo_paint(cr);
    cairo_restore(cr);
  }

  std::string dir_;
  Canvas canvas_;
  std::map<std::string, cairo_surface_t*> pngs_;
  std::vector<GlyphTable> tables_;
};

}  // namespace

// The setup screen (its labels are part of its picture) and a player tab.
void writeScreensPreview(const std::string& gameDir, const std::string& setupPath,
                         const std::string& optionsPath) {
  {
    // Each screen has its own block, so the first canvas and its cached pictures are released
    // before the second is begun.
    Screen s(gameDir);
    s.blit("gfx/menus/setupmenu.png", 0, 0, 466, 466, 115, 41);
    s.blit("gfx/menus/extmenusetup.png", 0, 0, 216, 466, 582, 41);
    s.text(1, 5, "9010", 353, 134 + 10, true, 192);
    s.blit("gfx/menu_items/onoff.png", 0, 0, 79, 24, 204, 136);
    s.blit("gfx/menu_items/onoff.png", 79, 24, 79, 24, 410, 194);
    s.blit("gfx/menu_items/onoff.png", 79, 0, 79, 24, 410, 286);
    s.blit("gfx/menu_items/onoff.png", 0, 0, 79, 24, 410, 401);
    s.bar(129, 447, "DONE", 8, false);
    s.bar(129, 470, "CANCEL", 8, false);
    const char* res[5] = {"800 X 600", "1024 X 600", "1024 X 768", "1152 X 864", "1200 X 800"};
    for (int r = 0; r < 5; ++r) {
      // Row 2 shows the chosen resolution: it takes the cell 11 pixels further down the sheet and
      // font variant 5. Rows are 11 pixels apart, so it lies at y 118.
      s.blit("gfx/menu_items/buttons.png", 204, r == 2 ? 11 : 0, 154, 11, 611, 96 + 11 * r);
      s.text(1, r == 2 ? 5 : 0, res[r], 611, 96 + 11 * r + 1, true, 154);
    }
    s.blit("gfx/menu_items/scrollbar.png", 25, 0, 25, 45, 766, 79);
    s.blit("gfx/menu_items/scrollbar.png", 25, 69, 25, 45, 766, 424);
    s.blit("gfx/menu_items/scrollbar.png", 0, 46, 25, 23, 766, 126);
    s.write(setupPath);
  }
  {
    Screen s(gameDir);
    s.blit("gfx/menus/optionsmenu.png", 0, 0, 466, 466, 115, 41);
    s.bar(129, 56, "PLAYER X", 5, true);
    s.bar(129, 79, "PLAYER O", 6, false);
    // The tab continues the 23 pixel steps of the two bars above it, 56 and 79, and so starts at y
    // 102.
    s.blit("gfx/menus/optionsmenuhuman.png", 0, 0, 438, 298, 129, 102);
    s.flic("gfx/local/male03over.flc", 4, 382, 150);
    s.text(1, 5, "MALE 03", 173, 150 + 8, true, 163);
    s.text(1, 5, "PLAYER AT THIS COMPUTER", 161, 200 + 8, true, 187);
    s.text(4, 2, "1420", 161, 250 + 6);
    s.blit("gfx/menu_items/onoff.png", 0, 48, 42, 24, 158, 288);
    s.blit("gfx/menu_items/onoff.png", 0, 72, 42, 24, 309, 288);
    s.text(2, 2, "CHANGE THE FACE", 158, 289 + 7, true, 192);
    s.text(1, 0, "PLAYER AT THIS COMPUTER / MALE 03, 7/8", 160, 341 + 8, true, 376);
    s.bar(129, 401, "GAME TYPE", 4, false);
    s.bar(129, 424, "SWAP SIDES", 4, false);
    s.bar(129, 447, "DONE", 8, false);
    s.bar(129, 470, "CANCEL", 8, false);
    s.blit("gfx/menus/extmenuengines.png", 0, 0, 216, 466, 582, 41);
    s.write(optionsPath);
  }
}

void writePreview(const std::string& gameDir, const std::string& path) {
  Screen s(gameDir);
  s.blit("gfx/syscom/syscom.png", 0, 0, 796, 38, 2, 0);
  s.text(6, 0, std::string(1, '\x07') + " Welcome to Vorlane! Press NEW GAME to play five in a row.", 40, 14);
  s.blit("gfx/menus/mainmenu.png", 0, 0, 112, 466, 2, 41);
  const char* rows[19] = {"NEW GAME", "PAUSE", "CONTINUE", "REPLAY",  "TAKE BACK", "STATUS", "MOVES",
                          "",         "LOAD",  "SAVE",     "OPTIONS", "SETUP",     "SCORES", "",
                          "",         "LENS",  "HELP",     "INFO",    "QUIT"};
  for (int r = 0; r < 19; ++r) {
    // Empty names keep their place in the grid but get no button; the logo is drawn over rows 13
    // and 14 below.
    if (!rows[r][0]) continue;
    bool big = r <= 6 || r == 18;
    // The first, third and sixth rows are given other states so that one picture shows all four.
    s.button(9, 56 + 23 * r, rows[r], big ? 2 : 3, r == 0 ? 1 : r == 2 ? 3 : r == 5 ? 2 : 0);
  }
  s.flic("gfx/others/vorlogo.flc", 17, 9, 56 + 23 * 13);
  s.blit("gfx/board/board.png", 0, 0, 438, 438, 129, 55);
  for (int i = 0; i < 19; ++i) {
    // Column 9 shows state 2 and column 4 state 1. Their cells are painted over the plain ones and
    // lie 24 pixels, two rows of the sheet, further down per state.
    int state = i == 9 ? 2 : i == 4 ? 1 : 0;
    for (int y : {41, 495}) {
      // The sheet holds ten cells a row: i = 13 takes the cell at (66, 12).
      s.blit("gfx/fonts/22X12.png", (i % 10) * 22, (i / 10) * 12, 22, 12, 130 + 23 * i, y);
      if (state)
        s.blit("gfx/fonts/22X12.png", (i % 10) * 22, (i / 10) * 12 + 24 * state, 22, 12, 130 + 23 * i, y);
    }
    // The cells run against the screen rows: the top row takes cell 18 and the bottom row cell 0.
    int k = 18 - i;
    for (int x : {115, 569}) {
      s.blit("gfx/fonts/12X22.png", 12 * k, 66, 12, 22, x, 56 + 23 * i);
      if (i == 8) s.blit("gfx/fonts/12X22.png", 12 * k, 66 + 44, 12, 22, x, 56 + 23 * i);
    }
  }
  s.blit("gfx/fonts/12X12.png", 48, 0, 12, 12, 115, 41);
  s.blit("gfx/fonts/12X12.png", 48, 0, 12, 12, 569, 495);
  s.blit("gfx/fonts/12X12.png", 48, 12, 12, 12, 115, 495);
  s.blit("gfx/fonts/12X12.png", 48, 12, 12, 12, 569, 41);
  // Column and row of each stone in playing order; the colours alternate, beginning with black.
  const int moves[][2] = {{9, 9},  {10, 10}, {9, 10}, {8, 8}, {10, 9}, {10, 8},
                          {8, 10}, {11, 11}, {7, 11}, {9, 8}, {9, 11}};
  int n = static_cast<int>(sizeof moves / sizeof moves[0]);
  for (int m = 0; m < n; ++m) {
    // Squares are 23 pixels apart and 22 wide, starting one pixel inside the board picture: (9, 9)
    // lies at (337, 263).
    int x = 130 + 23 * moves[m][0], y = 56 + 23 * moves[m][1];
    bool black = m % 2 == 0;
    // The newest stone comes from an animation, the others from the sheet. With eleven moves the
    // last index is 10, so it is black.
    if (m == n - 1)
      s.flic(black ? "gfx/board/22xb.flc" : "gfx/board/22ob.flc", 0, x, y, true);
    else
      s.blit("gfx/fonts/22X22.png", 0, black ? 88 : 110, 22, 22, x, y);
    std::string num = std::to_string(m + 1);
    s.text(5, 1, num, x + (22 - s.textWidth(5, num)) / 2, y + 7);
  }
  s.flic("gfx/board/22oadvice.flc", 3, 130 + 23 * 6, 56 + 23 * 12, true);
  s.flic("gfx/board/22owarning.flc", 3, 130 + 23 * 12, 56 + 23 * 6, true);
  s.blit("gfx/menus/extmenustatus.png", 0, 0, 216, 466, 582, 41);
  s.flic("gfx/local/female02.flc", 0, 611, 104);
  s.flic("gfx/engines/search05.flc", 0, 611, 288);
  s.text(4, 1, "FEMALE 02", 611, 68);
  s.text(4, 2, "00:01:24", 611, 78);
  s.text(3, 1, "SEARCH 5", 611, 459);
  s.text(4, 2, "00:00:52", 611, 469);
  s.text(2, 1, "NORMAL MODE", 611, 271, true, 156);
  s.blit("gfx/chat/chatboard.png", 0, 0, 796, 90, 2, 510);
  s.blit("gfx/chat/chatbutt.png", 313, 0, 25, 22, 86, 519);
  s.blit("gfx/chat/chatbutt.png", 313, 22, 25, 22, 86, 569);
  s.blit("gfx/menu_items/scrollbar.png", 0, 114, 23, 23, 87, 544);
  s.text(6, 0, std::string(1, '\x01'), 130, 520);
  // Each row holds a sign, the font variant as digits, and the message. The sign is drawn apart
  // from the text so that the messages line up at x 130.
  const char* chat[3][3] = {{"\x08", "3", "XX Good game so far!"},
                            {"\x0B", "4", "OO Thanks, watch the diagonal."},
                            {"\x03", "2", "Server ready for network opponents."}};
  for (int i = 0; i < 3; ++i) {
    s.text(6, std::atoi(chat[i][1]), chat[i][0], 117, 532 + 12 * i);
    s.text(6, std::atoi(chat[i][1]), chat[i][2], 130, 532 + 12 * i);
  }
  // The offsets bring point (14, 3) of the cursor cell to (700, 300).
  s.blit("gfx/cursors/Cursor.png", 0, 24, 29, 30, 700 - 14, 300 - 3, true);
  s.flic("gfx/cursors/Cur1ax.flc", 0, 130 + 23 * 14, 56 + 23 * 14, true);
  s.write(path);
}

}  // namespace art
