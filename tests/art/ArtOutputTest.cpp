// The generated game folder: every picture the program loads has the size
// and colour key it is registered with, and every animation is a readable
// FLC of the frame size its user expects.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ArtTestUtil.h"
#include "FlicReader.h"

namespace {

using arttest::loadPicture;
using arttest::Picture;

// One row of the table below. The path is relative to the game folder, as loadPicture expects it,
// and the size must match exactly.
struct Texture {
  int index;
  const char* file;
  int width, height;
  // True for a sheet whose transparency comes from the colour 0x404040 in an opaque file; only
  // these rows get the pixel count in the test.
  bool keyed;
};

// The program's texture table.
const Texture kTextures[] = {
    {0, "gfx/fonts/22X22.png", 286, 176, false},
    {1, "gfx/menu_items/buttons.png", 640, 400, false},
    {2, "gfx/menus/mainmenu.png", 112, 466, false},
    {3, "gfx/menus/extmenumoves.png", 216, 466, false},
    {4, "gfx/fonts/font6X8.png", 60, 24, false},
    {5, "gfx/fonts/font1.png", 227, 192, true},
    {6, "gfx/fonts/font2.png", 303, 344, false},
    {7, "gfx/fonts/12X22.png", 240, 132, false},
    {8, "gfx/fonts/22X12.png", 220, 144, false},
    {9, "gfx/fonts/12X12.png", 320, 200, false},
    {10, "gfx/board/board.png", 438, 438, false},
    {11, "gfx/board/boardloadsave.png", 438, 438, false},
    {12, "gfx/cursors/Cursor.png", 184, 138, true},
    {13, "gfx/menus/optionsmenu.png", 466, 466, false},
    {14, "gfx/menus/optionsmenucomputer.png", 438, 298, false},
    {15, "gfx/menus/optionsmenuhuman.png", 438, 298, false},
    {16, "gfx/menus/optionsmenuinternet.png", 438, 298, false},
    {17, "gfx/menus/optionsmenuinternetserver.png", 438, 298, false},
    {18, "gfx/menus/optionsmenugame.png", 466, 466, false},
    {19, "gfx/menus/setupmenu.png", 466, 466, false},
    {20, "gfx/menu_items/scrollbar.png", 320, 200, false},
    {21, "gfx/menus/extmenuengines.png", 216, 466, false},
    {22, "gfx/menus/extmenuscore.png", 216, 466, false},
    {23, "gfx/menus/extmenustatus.png", 216, 466, false},
    {24, "gfx/menus/extmenustatus_labels.png", 412, 270, false},
    {25, "gfx/menus/extmenuload.png", 216, 466, false},
    {26, "gfx/menus/extmenusave.png", 216, 466, false},
    {27, "gfx/menus/extmenugame.png", 216, 466, false},
    {28, "gfx/menus/extmenuinfo.png", 216, 466, false},
    {29, "gfx/menus/extmenusetup.png", 216, 466, false},
    {30, "gfx/fonts/chatfont.png", 206, 176, false},
    {31, "gfx/chat/chatboard.png", 796, 90, false},
    {32, "gfx/chat/chatbutt.png", 388, 44, false},
    {33, "gfx/syscom/syscom.png", 796, 38, false},
    {34, "gfx/menus/hof.png", 466, 466, false},
    {35, "gfx/menu_items/onoff.png", 158, 96, false},
};

TEST(ArtOutput, EveryTextureHasItsRegisteredSizeAndKey) {
  for (const Texture& t : kTextures) {
    SCOPED_TRACE(t.file);
    Picture p = loadPicture(t.file);
    // loadPicture hands back an empty rgba when a file cannot be loaded, and rgb() below reads
    // through that pointer unchecked, so the test must stop here. That ends the whole loop: rows
    // after a missing file are not looked at in that run.
    ASSERT_TRUE(p.rgba) << IMG_GetError();
    EXPECT_EQ(p.width(), t.width);
    EXPECT_EQ(p.height(), t.height);
    if (t.keyed) {
      // A colour key works on opaque pictures: no alpha, and the key colour
      // really marks the transparent part.
      EXPECT_FALSE(p.fileHasAlpha);
      // For the 184 x 138 cursor sheet of 25392 pixels, more than 6348 must have the key colour,
      // and at least one pixel must have another.
      int keyPixels = 0;
      for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) keyPixels += p.rgb(x, y) == 0x404040;
      EXPECT_GT(keyPixels, p.width() * p.height() / 4);
      EXPECT_LT(keyPixels, p.width() * p.height());
    }
  }
}

TEST(ArtOutput, OtherPicturesExistInTheirSizes) {
  const struct {
    const char* file;
    int w, h;
  } pictures[] = {
      {"gfx/menu_items/game/normal.png", 438, 298}, {"gfx/menu_items/game/training.png", 438, 298},
      {"gfx/menu_items/game/10s.png", 438, 298},    {"gfx/menu_items/game/1m.png", 438, 298},
      {"gfx/menu_items/game/2m.png", 438, 298},     {"gfx/menu_items/game/5m.png", 438, 298},
      {"gfx/menu_items/game/10m.png", 438, 298},    {"gfx/menu_items/game/15m.png", 438, 298},
      {"gfx/menu_items/game/20m.png", 438, 298},    {"gfx/others/vorlane.png", 32, 32},
  };
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.file);
    Picture pic = loadPicture(p.file);
    // Without this stop a missing file would be reported as a wrong size, because width() and
    // height() return 0 for an empty picture.
    ASSERT_TRUE(pic.rgba);
    EXPECT_EQ(pic.width(), p.w);
    EXPECT_EQ(pic.height(), p.h);
  }
}

struct Flic {
  std::string file;
  int width, height;
  // Asks for the stricter checks on the palette and the first frame. The board squares have false
  // here although they use index 0 too; a test of their own covers them.
  bool keyed;
};

// Builds the list that two tests share: one reads all entries, the other picks out the board
// squares. An animation added here is checked by the first without further work.
std::vector<Flic> namedFlics() {
  std::vector<Flic> v = {
      {"gfx/others/intro.flc", 800, 600, false},
      {"gfx/others/outro.flc", 800, 600, false},
      {"gfx/others/vorlogo.flc", 102, 45, false},
      {"gfx/menu_items/butt01.flc", 206, 22, false},
      {"gfx/menu_items/butt02.flc", 206, 22, false},
      {"gfx/menus/clscr.flc", 466, 466, false},
      {"gfx/menus/hofintro.flc", 438, 160, false},
      {"gfx/cursors/Cur03a.flc", 23, 21, true},
      {"gfx/cursors/Cur03b.flc", 23, 21, true},
      {"gfx/cursors/CurAdvice.flc", 26, 32, true},
  };
  for (const char* c : {"Cur1ao", "Cur1ax", "Cur1bo", "Cur1bx", "Cur1c", "Cur1d"})
    v.push_back({std::string("gfx/cursors/") + c + ".flc", 24, 24, true});
  for (const char* s : {"x", "o"}) {
    for (int k = 1; k <= 20; ++k) {
      // The longest result, such as gfx/board/22xwin20.flc, takes 22 characters and the final
      // zero, so it fits. push_back makes a std::string of it before the next round overwrites the
      // buffer.
      char name[40];
      std::snprintf(name, sizeof name, "gfx/board/22%swin%02d.flc", s, k);
      v.push_back({name, 22, 22, false});
    }
    for (const char* kind : {"a", "b", "undo", "advice", "warning", "load"})
      v.push_back({std::string("gfx/board/22") + s + kind + ".flc", 22, 22, false});
  }
  for (const char* p : {"infovers", "infoauto", "infolic", "infoapp", "infoplug"})
    v.push_back({std::string("gfx/info/") + p + ".flc", 466, 466, false});
  for (const char* f : {"pause", "sorry", "error00", "error01", "waitingforconnection"})
    v.push_back({std::string("gfx/menu_items/") + f + ".flc", 154, 157, false});
  for (const char* a : {"online", "offline"})
    for (const char* b : {"Server", "Client"})
      for (const char* c : {"X", "O"}) v.push_back({std::string("gfx/menu_items/") + a + b + c + ".flc", 156, 16, false});
  // Faces of the built-in player, the defaults and the placeholders, with both
  // spellings that the program uses for the win and lose looks.
  for (const char* f : {"gfx/local/Local00.flc", "gfx/local/Local01.flc", "gfx/local/Good.flc", "gfx/local/good.flc",
                        "gfx/local/Poor.flc", "gfx/local/poor.flc", "gfx/engines/noimage.flc",
                        "gfx/engines/disconnected.flc", "gfx/engines/disconnected2.flc", "gfx/engines/anioff.flc",
                        "gfx/engines/anioffGOOD.flc", "gfx/engines/anioffPOOR.flc"})
    v.push_back({f, 154, 157, false});
  return v;
}

TEST(ArtOutput, EveryNamedAnimationIsAReadableFlcOfItsSize) {
  for (const Flic& f : namedFlics()) {
    SCOPED_TRACE(f.file);
    // Declared outside the macro, because ASSERT_NO_THROW runs its statement in a block of its
    // own. A throw ends the test, since the checks below index the first frame.
    flicwriter::FlcFile flc;
    ASSERT_NO_THROW(flc = flicwriter::readFlcFile(arttest::gamePath(f.file)));
    EXPECT_EQ(flc.width, f.width);
    EXPECT_EQ(flc.height, f.height);
    EXPECT_GE(flc.frames, 1);
    // The same limit as the writer's, whose addFrame refuses a frame beyond the 4000th.
    EXPECT_LE(flc.frames, 4000);
    // Index 0 is the key colour; keyed frames show it around the picture,
    // and no other palette entry may be mistaken for it.
    EXPECT_EQ(flc.palette[0].r, 0x40);
    EXPECT_EQ(flc.palette[0].g, 0x40);
    EXPECT_EQ(flc.palette[0].b, 0x40);
    if (f.keyed) {
      for (int i = 1; i < 256; ++i)
        EXPECT_FALSE(flc.palette[i].r == 0x40 && flc.palette[i].g == 0x40 && flc.palette[i].b == 0x40);
      // In a keyed first frame index 0 must cover more than a fifth but not everything. A 24 x 24
      // cursor has 576 pixels and 576 / 5 is 115, so 116 to 575 of them may be transparent.
      size_t transparent = 0;
      for (uint8_t v : flc.pixels[0]) transparent += v == 0;
      EXPECT_GT(transparent, flc.pixels[0].size() / 5);
      EXPECT_LT(transparent, flc.pixels[0].size());
    }
  }
}

// The square animations are keyed: around the stone or mark the board beneath
// shows, whichever board it is, so no square of other wood frames it.
TEST(ArtOutput, SquareAnimationsLeaveTheBoardShowingAroundTheirMark) {
  for (const Flic& f : namedFlics()) {
    // Leaves only the squares: find() returns 0 just when the path begins with the board folder.
    if (f.width != 22 || f.file.find("gfx/board/") != 0) continue;
    SCOPED_TRACE(f.file);
    flicwriter::FlcFile flc = flicwriter::readFlcFile(arttest::gamePath(f.file));
    // Pixel 0 is the top left corner and must be index 0 in each frame. The other corners are
    // checked in the last frame only, so a mark may touch them earlier.
    for (size_t i = 0; i < flc.pixels.size(); ++i) EXPECT_EQ(flc.pixels[i][0], 0) << "frame " << i;
    // Settled, every corner is the board's.
    const std::vector<uint8_t>& last = flc.pixels.back();
    // Corners of a 22 x 22 frame stored row by row: 0 and 21 on the top row, 462 and 483 on the
    // bottom one.
    for (int at : {0, 21, 21 * 22, 21 * 22 + 21})
      EXPECT_EQ(last[static_cast<size_t>(at)], 0) << "pixel " << at;
    // Takes the fullest frame, not the last, so an animation that ends empty can pass. With 484
    // pixels, some frame needs at least 49 drawn ones.
    size_t drawn = 0;  // yet the mark itself is drawn
    for (const std::vector<uint8_t>& frame : flc.pixels)
      drawn = std::max(drawn, static_cast<size_t>(std::count_if(frame.begin(), frame.end(), [](uint8_t v) { return v != 0; })));
    EXPECT_GT(drawn, last.size() / 10);
  }
}

}  // namespace

namespace {

// Every face file that the shipped catalogue and faces files name is there,
// in the face size.
TEST(ArtOutput, EveryFaceTheCatalogueNamesExists) {
  std::vector<std::string> xml = {"engines.xml", "engines_user.xml"};
  // If the folder cannot be opened, the search goes on with the two catalogue files alone.
  if (DIR* d = opendir(arttest::gamePath("faces").c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      // The length test comes first because size() - 4 would wrap round for a shorter name and
      // make substr throw. The entries "." and ".." drop out here as well.
      if (n.size() > 4 && n.substr(n.size() - 4) == ".xml") xml.push_back("faces/" + n);
    }
    closedir(d);
  }
  int faces = 0;
  for (const std::string& x : xml) {
    // A file that cannot be opened reads as an empty string and yields no names; the count after
    // the loop notices when that leaves nothing at all.
    std::ifstream in(arttest::gamePath(x));
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A plain text search, not an XML parser. In file="a.flc" the match is at 0, the name starts
    // at 6 and the closing quote is at 11, so 5 characters are taken. The next search starts from
    // the name, which keeps the loop moving forward.
    for (size_t at = s.find("file=\""); at != std::string::npos; at = s.find("file=\"", at)) {
      at += 6;
      std::string file = s.substr(at, s.find('"', at) - at);
      SCOPED_TRACE(x + ": " + file);
      ++faces;
      // The suffix decides the reader, and the comparison is case sensitive: any other ending goes
      // to SDL_image.
      if (file.size() > 4 && file.substr(file.size() - 4) == ".flc") {
        flicwriter::FlcFile flc;
        ASSERT_NO_THROW(flc = flicwriter::readFlcFile(arttest::gamePath(file)));
        EXPECT_EQ(flc.width, 154);
        EXPECT_EQ(flc.height, 157);
      } else {
        Picture p = loadPicture(file);
        ASSERT_TRUE(p.rgba);
        EXPECT_EQ(p.width(), 154);
        EXPECT_EQ(p.height(), 157);
      }
    }
  }
  // Without this the test would pass when no file was read or no name was found.
  EXPECT_GT(faces, 0);
}

// The same sources give the same bytes, whatever the number of threads.
TEST(ArtOutput, GenerationIsDeterministic) {
  // mkdtemp writes the final name over the six X, so this must be a writable array, and base may
  // be copied from it only after the call.
  char tmpl[] = "/tmp/artgen-testXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string base = tmpl;
  // The && chain stops at the first failing step, and diff itself returns non-zero when a file
  // differs or exists on one side only, so one exit status covers both runs and the comparison.
  std::string cmd = std::string(ARTGEN_EXE) + " --out " + base + "/a --threads 1 && " + ARTGEN_EXE + " --out " +
                    base + "/b --threads 8 && diff -r -q " + base + "/a " + base + "/b";
  // EXPECT, not ASSERT: the temporary folder must still be removed after a failure.
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::system(("rm -rf " + base).c_str());
}

}  // namespace
