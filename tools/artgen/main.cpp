// Draws every picture, animation and font sheet that the game reads.
//
//   artgen --glyphs FILE            writes the glyph-table header only
//   artgen --icons DIR              writes the desktop icons only
//   artgen --out DIR [--data DIR] [--plugins DIR] [--faces-list FILE]
//          [--sheet FILE] [--threads N]
//
// --data and --plugins name the repository's data/ and plugins/ folders: the
// faces named by their faces and engines files are drawn as well, and so is
// every path of the faces list.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "Art.h"
#include "FlicReader.h"
#include "Fonts.h"
#include "Modules.h"

namespace {

// A file that cannot be opened yields an empty string, so callers can name optional files without
// checking that they exist.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Returns full paths. A folder that cannot be opened gives an empty list, and sorting removes the
// dependence on readdir's unspecified order.
std::vector<std::string> listXml(const std::string& dir) {
  std::vector<std::string> v;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      // Requiring more than 4 characters leaves out an entry called just ".xml".
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".xml") == 0) v.push_back(dir + "/" + n);
    }
    closedir(d);
  }
  std::sort(v.begin(), v.end());
  return v;
}

std::vector<std::string> subdirs(const std::string& dir) {
  std::vector<std::string> v;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      // d_type describes the entry itself, so a symbolic link to a folder is not followed. The two
      // dot entries are dropped because they would lead back to this folder or its parent.
      if (n != "." && n != ".." && e->d_type == DT_DIR) v.push_back(dir + "/" + n);
    }
    closedir(d);
  }
  std::sort(v.begin(), v.end());
  return v;
}

bool endsWith(const std::string& s, const char* e) {
  size_t n = std::strlen(e);
  // The strict comparison means that a string equal to the suffix does not match: there must be a
  // name in front of it.
  return s.size() > n && s.compare(s.size() - n, n, e) == 0;
}

// Every face file named by a file="..." attribute of the catalogue and faces
// files (FLC animations, and PNG pictures of plug-ins), and every line of the
// faces list the catalogue tool leaves beside the generator.
std::vector<std::string> faceFilesOf(const std::string& dataDir, const std::string& pluginsDir,
                                     const std::string& listFile) {
  // The set removes names that several files mention and gives the result a sorted, repeatable
  // order.
  std::set<std::string> found;
  std::vector<std::string> files;
  if (!dataDir.empty()) {
    files = listXml(dataDir + "/faces");
    // These two may be absent; readFile then returns nothing to search.
    for (const char* f : {"/engines.xml", "/engines_user.xml"}) files.push_back(dataDir + f);
  }
  if (!pluginsDir.empty())
    for (const std::string& p : subdirs(pluginsDir)) {
      files.push_back(p + "/engines.xml");
      for (const std::string& f : listXml(p + "/faces")) files.push_back(f);
    }
  auto accept = [&](const std::string& name) {
    // Only relative names without ".." pass, whether they come from the list or from an attribute.
    // Others are dropped without a message.
    if ((endsWith(name, ".flc") || endsWith(name, ".png")) && name.find("..") == std::string::npos &&
        !name.empty() && name[0] != '/')
      found.insert(name);
  };
  if (!listFile.empty()) {
    std::istringstream lines(readFile(listFile));
    std::string line;
    while (std::getline(lines, line)) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (!line.empty() && line[0] != '#') accept(line);
    }
  }
  for (const std::string& path : files) {
    std::string s = readFile(path);
    size_t at = 0;
    // This is a plain text search, not XML parsing, so it also finds names inside XML comments;
    // accept filters what it finds by suffix.
    while ((at = s.find("file=", at)) != std::string::npos) {
      at += 5;
      // Only a quoted value directly after the equals sign counts. Either quote style works, and
      // the same character must close it.
      if (at >= s.size() || (s[at] != '"' && s[at] != '\'')) continue;
      char q = s[at++];
      size_t end = s.find(q, at);
      // Without a closing quote there is no usable value, so the rest of this file is given up.
      if (end == std::string::npos) break;
      std::string name = s.substr(at, end - at);
      // Resumes at the closing quote, so the value just read is not searched again. For
      // file="a/b.flc" the name is a/b.flc.
      at = end;
      accept(name);
    }
  }
  return {found.begin(), found.end()};
}

// Returns 2 so that main can pass it straight on, distinct from the 1 used for failures.
int usage() {
  std::fprintf(stderr,
               "usage: artgen --glyphs FILE | --icons DIR | --out DIR [--data DIR] [--plugins DIR] "
               "[--faces-list FILE] "
               "[--sheet FILE] [--threads N]\n");
  return 2;
}

}  // namespace

// A review helper: scales a PNG up by an integer factor, on a grey checkerboard.
int zoom(const char* in, const char* outPath, int f) {
  cairo_surface_t* src = cairo_image_surface_create_from_png(in);
  if (cairo_surface_status(src) != CAIRO_STATUS_SUCCESS) return 1;
  int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
  art::Canvas c(w * f, h * f);
  c.clear(art::hex(0x808080));
  // The squares are 8 output pixels wide whatever the factor, because they are drawn before the
  // scale is applied.
  for (int y = 0; y < h * f; y += 8)
    for (int x = 0; x < w * f; x += 8)
      if (((x + y) / 8) % 2) {
        cairo_rectangle(c.cr(), x, y, 8, 8);
        art::setSource(c.cr(), art::hex(0x606060));
        cairo_fill(c.cr());
      }
  cairo_scale(c.cr(), f, f);
  cairo_set_source_surface(c.cr(), src, 0, 0);
  // The filter belongs to the current source pattern, so it has to be set after the source.
  // Nearest keeps enlarged pixels sharp instead of blending them.
  cairo_pattern_set_filter(cairo_get_source(c.cr()), CAIRO_FILTER_NEAREST);
  cairo_paint(c.cr());
  cairo_surface_destroy(src);
  return cairo_surface_write_to_png(c.surface(), outPath) == CAIRO_STATUS_SUCCESS ? 0 : 1;
}

// A review helper: frame n of a FLC file as a PNG.
int frameToPng(const char* in, int n, const char* outPath) {
  flicwriter::FlcFile f = flicwriter::readFlcFile(in);
  // Frame numbers start at 0 and wrap around: 12 in a file of 10 frames shows frame 2.
  const std::vector<uint8_t>& px = f.pixels.at(static_cast<size_t>(n) % f.pixels.size());
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, f.width, f.height);
  unsigned char* d = cairo_image_surface_get_data(s);
  // Rows may be padded, so each one is located through the stride rather than the width.
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const flicwriter::Rgb& c = f.palette[px[static_cast<size_t>(y) * f.width + x]];
      // RGB24 pixels are 32-bit words in the machine's byte order, with red in bits 16 to 23 and
      // the top byte unused.
      reinterpret_cast<uint32_t*>(d + y * stride)[x] = (c.r << 16) | (c.g << 8) | c.b;
    }
  // Cairo has to be told about pixels changed directly in memory before it uses the surface again.
  cairo_surface_mark_dirty(s);
  int rc = cairo_surface_write_to_png(s, outPath) == CAIRO_STATUS_SUCCESS ? 0 : 1;
  cairo_surface_destroy(s);
  return rc;
}

// A review helper: PNGs side by side.
int montage(int n, char** files, const char* outPath, int f) {
  std::vector<cairo_surface_t*> imgs;
  int w = 0, h = 0;
  for (int i = 0; i < n; ++i) {
    imgs.push_back(cairo_image_surface_create_from_png(files[i]));
    // Every picture adds a gap of 4 pixels, the last one too: widths 10 and 20 at factor 3 give 34
    // + 64 = 98.
    w += cairo_image_surface_get_width(imgs.back()) * f + 4;
    h = std::max(h, cairo_image_surface_get_height(imgs.back()) * f);
  }
  art::Canvas c(w, h);
  c.clear(art::hex(0x808080));
  double x = 0;
  for (cairo_surface_t* s : imgs) {
    // Saving and restoring keeps the shift and scale of one picture from adding to those of the
    // next.
    cairo_save(c.cr());
    cairo_translate(c.cr(), x, 0);
    cairo_scale(c.cr(), f, f);
    cairo_set_source_surface(c.cr(), s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(c.cr()), CAIRO_FILTER_NEAREST);
    cairo_paint(c.cr());
    cairo_restore(c.cr());
    // Must advance by the same amount as the width sum above, or pictures would overlap or run off
    // the canvas.
    x += cairo_image_surface_get_width(s) * f + 4;
    cairo_surface_destroy(s);
  }
  return cairo_surface_write_to_png(c.surface(), outPath) == CAIRO_STATUS_SUCCESS ? 0 : 1;
}

int main(int argc, char** argv) {
  // The helper modes are handled first, since their several positional arguments do not fit the
  // option and value pairs parsed below. The order here is output, factor, then the input files.
  if (argc >= 5 && std::strcmp(argv[1], "--montage") == 0)
    return montage(argc - 4, argv + 4, argv[2], std::atoi(argv[3]));
  if (argc == 5 && std::strcmp(argv[1], "--zoom") == 0) return zoom(argv[2], argv[3], std::atoi(argv[4]));
  if (argc == 5 && std::strcmp(argv[1], "--frame") == 0)
    return frameToPng(argv[2], std::atoi(argv[3]), argv[4]);
  std::string glyphs, iconsDir, outDir, dataDir, pluginsDir, facesList, sheet;
  // The standard allows 0 here when the number is unknown; the call that runs the main jobs
  // replaces it with 4.
  int threads = static_cast<int>(std::thread::hardware_concurrency());
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Each option takes a value, so an argument in last place without one is an error, whatever it
    // is.
    if (i + 1 >= argc) return usage();
    if (a == "--glyphs")
      glyphs = argv[++i];
    else if (a == "--icons")
      iconsDir = argv[++i];
    else if (a == "--out")
      outDir = argv[++i];
    else if (a == "--data")
      dataDir = argv[++i];
    else if (a == "--plugins")
      pluginsDir = argv[++i];
    else if (a == "--faces-list")
      facesList = argv[++i];
    else if (a == "--sheet")
      sheet = argv[++i];
    else if (a == "--threads")
      threads = std::atoi(argv[++i]);
    else
      return usage();
  }
  // Exactly one of the three modes must be chosen, which means two of these strings are empty. The
  // sum is 3 with none chosen and 1 with two.
  if (glyphs.empty() + iconsDir.empty() + outDir.empty() != 2) return usage();
  try {
    if (!glyphs.empty()) {
      art::Output out(".");
      out.textFile(glyphs, art::glyphHeader(art::glyphTables()));
      return 0;
    }
    if (!iconsDir.empty()) {
      art::Output icons(iconsDir);
      art::writeIcons(icons);
      return 0;
    }
    art::Output out(outDir);
    // The calls below fill one shared list, and it is handed over for running only when complete.
    art::Jobs jobs;
    art::addFontJobs(out, jobs);
    art::addBoardJobs(out, jobs);
    art::addWidgetJobs(out, jobs);
    art::addScreenJobs(out, jobs);
    art::addIntroJobs(out, jobs);
    art::addFaceJobs(out, jobs, faceFilesOf(dataDir, pluginsDir, facesList));
    // Zero or negative thread counts become 4, and larger ones are capped at 16, so 32 runs as 16.
    art::runParallel(jobs, std::min(threads > 0 ? threads : 4, 16));
    if (!sheet.empty()) {
      art::Jobs sheets;
      sheets.push_back([&] { out.writeContactSheet(sheet, 1800); });
      // Smaller sheets per folder, easier to review at full size.
      std::set<std::string> groups;
      // Keeps the path up to and including its second slash: a/b/c.png belongs to group a/b/.
      for (const std::string& f : out.written()) groups.insert(f.substr(0, f.find('/', f.find('/') + 1) + 1));
      std::string stem = sheet.substr(0, sheet.rfind('.'));
      for (const std::string& g : groups) {
        std::string name = g;
        for (char& ch : name)
          if (ch == '/') ch = '-';
        // Drops the dash left by the final slash: with sheet out/all.png, group a/b/ goes to
        // out/all-a-b.png.
        std::string file = stem + "-" + name.substr(0, name.size() - 1) + ".png";
        // file and g are captured by value because they belong to one loop pass and the job runs
        // after the loop. out lives until the end of the block, so a reference is enough.
        sheets.push_back([&out, file, g] { out.writeContactSheet(file, 1200, g); });
      }
      sheets.push_back([&] { art::writePreview(outDir, stem + "-screen.png"); });
      sheets.push_back([&] { art::writeScreensPreview(outDir, stem + "-setup.png", stem + "-options.png"); });
      art::runParallel(sheets, threads);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "artgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
