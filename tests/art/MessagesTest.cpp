// The English message bundle: every key the game asks for, each text in the
// characters of the font that draws it, with the printf arguments its caller
// passes, in their order.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Parses the bundle as plain key=value lines and returns them keyed by trimmed name. A file that
// cannot be opened gives an empty map rather than an error, which the test catches before its
// loop. When a key occurs twice, the later line wins, because each line assigns to the map entry.
std::map<std::string, std::string> readBundle() {
  std::ifstream in(std::string(VORLANE_SOURCE_DIR) + "/data/messages_en.properties");
  std::map<std::string, std::string> m;
  std::string line;
  // Strips blanks from both ends. For a string of blanks only, the first search returns npos, so
  // the first erase empties the string; the second search then also returns npos, and npos + 1
  // wraps to 0, which leaves it empty.
  auto trim = [](std::string s) {
    // The carriage return is in the set because getline removes only the newline, so a file with
    // CRLF line ends would otherwise leave one at the end of every text.
    const char* ws = " \t\r\n\f";
    s.erase(0, s.find_first_not_of(ws));
    s.erase(s.find_last_not_of(ws) + 1);
    return s;
  };
  while (std::getline(in, line)) {
    // Only the first equals sign divides the line, so a text may contain further ones: "a = b=c"
    // gives key "a" and text "b=c". Lines without one, such as blank lines, are skipped.
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    m[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
  }
  return m;
}

// Collects the character after each percent sign, in order: "%c: %d" gives "cd". Flags and widths
// are not understood, so "%5d" would give "5" and fail the comparison with "d".
std::string placeholders(const std::string& s) {
  std::string out;
  // Adding 1 to i, rather than subtracting 1 from the size, keeps the test right for an empty
  // string, where an unsigned size - 1 would wrap. It also keeps s[i + 1] in range when a percent
  // sign ends the text.
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == '%') {
      out += s[i + 1];
      // Steps over the character just taken, so that the second half of "%%" is not read as the
      // start of another conversion.
      ++i;
    }
  return out;
}

// These two must stay above the sets built from them, since globals in one source file are
// initialised in the order they are written.
const std::string kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ", kDigits = "0123456789";
// Button captions (fonts 3 and 4), list and page rows (font 1), and the
// message strip (font 6).
const std::string kButtonChars = kUpper + kDigits + "!?,.:-() ";
// Like the button set, this one has no small letters, so a caption or row text written in mixed
// case fails the test.
const std::string kRowChars = kUpper + kDigits + ".,;:()?!'/_=-+*<>\" ";
const std::string kStripChars = "abcdefghijklmnopqrstuvwxyz " + kUpper + kDigits + ".,;:()?!'/_=-+*<>%&#\"@";

// Chooses which of the three character sets a text is checked against; the values are not font
// numbers.
enum Font { Button, Row, Strip };

struct Key {
  const char* key;
  Font font;
  // One letter for each conversion, so "sd" stands for a %s followed by a %d. An empty string
  // means that the text must contain no conversion.
  const char* args;  // printf conversions in order
};

// A text added to the game needs its row here to be covered. The test walks this table and not the
// bundle, so a bundle entry that is not listed goes unchecked.
const Key kKeys[] = {
    {"main.button.newgame", Button, ""}, {"main.button.pause", Button, ""}, {"main.button.continue", Button, ""},
    {"main.button.replay", Button, ""}, {"main.button.back", Button, ""}, {"main.button.status", Button, ""},
    {"main.button.history", Button, ""}, {"main.button.quit", Button, ""}, {"main.button.load", Button, ""},
    {"main.button.save", Button, ""}, {"main.button.options", Button, ""}, {"main.button.setup", Button, ""},
    {"main.button.score", Button, ""}, {"main.button.relax", Button, ""}, {"main.button.help", Button, ""},
    {"main.button.info", Button, ""}, {"options.button.done", Button, ""}, {"options.button.cancel", Button, ""},
    {"options.button.playerx", Button, ""}, {"options.button.playero", Button, ""},
    {"options.button.gamemode", Button, ""}, {"options.button.swap", Button, ""},
    {"options.players.changeimage", Row, ""}, {"options.selector.engines.button.localplayers", Button, ""},
    {"options.selector.engines.button.internetplayers", Button, ""},
    {"options.selector.engines.button.computerengines", Button, ""},
    {"options.selector.engines.button.create", Button, ""}, {"options.selector.engines.button.delete", Button, ""},
    {"saves.selector.button.delete", Button, ""}, {"saves.selector.button.done", Button, ""},
    {"saves.selector.button.cancel", Button, ""}, {"replay.button.start", Button, ""},
    {"replay.button.stop", Button, ""}, {"replay.button.cancel", Button, ""}, {"setup.button.done", Button, ""},
    {"setup.button.cancel", Button, ""}, {"score.button.cancel", Button, ""}, {"score.button.playerx", Button, ""},
    {"score.button.playero", Button, ""}, {"info.button.cancel", Button, ""}, {"info.version", Row, ""},
    {"info.authors", Row, ""}, {"info.license", Row, ""}, {"info.appendix", Row, ""}, {"info.plugins", Row, ""},
    {"gameengineinfo.rating.master", Row, ""}, {"gameengineinfo.rating.proplayer", Row, ""},
    {"gameengineinfo.rating.greatexpert", Row, ""}, {"gameengineinfo.rating.expert", Row, ""},
    {"gameengineinfo.rating.advanced", Row, ""}, {"gameengineinfo.rating.talent", Row, ""},
    {"gameengineinfo.rating.amateur", Row, ""}, {"gameengineinfo.rating.beginner", Row, ""},
    {"gameengineinfo.rating.jackaroo", Row, ""}, {"gameengineinfo.rating.rookie", Row, ""},
    {"gameengineinfo.humancomputer.human", Row, ""}, {"gameengineinfo.humancomputer.computer", Row, ""},
    {"gameengineinfo.humancomputer.unknown", Row, ""}, {"gameengineinfo.localremote.local", Row, ""},
    {"gameengineinfo.localremote.remote", Row, ""},
    {"hello", Strip, ""}, {"graphics.screenmodefailed", Strip, ""}, {"game.started", Strip, ""}, {"game.paused", Strip, ""}, {"game.continuing", Strip, ""},
    {"game.paused.waiting", Strip, ""}, {"game.result.win", Strip, "c"}, {"game.result.win.time", Strip, "c"},
    {"game.result.draw", Strip, ""}, {"game.result.cancelled", Strip, ""}, {"game.newratings", Strip, "dddd"},
    {"game.nochangeofratings", Strip, "dddd"}, {"game.noratings.training", Strip, ""},
    {"game.noratings.gameloaded", Strip, ""}, {"game.noratings.gameengineinfonotreceived", Strip, ""},
    {"game.toolowrating", Strip, "cdd"}, {"game.invalidplayer", Strip, ""}, {"game.doubledengine", Strip, ""},
    {"game.loopback", Strip, ""}, {"game.startfailed", Strip, ""}, {"game.startfailed.reason", Strip, "ss"},
    {"game.enginefailed", Strip, "ss"}, {"game.waitingforengine", Strip, "s"}, {"game.enginenotfound", Strip, "s"},
    {"game.waitingforserver", Strip, ""}, {"game.waitingforclient", Strip, ""},
    {"game.opponentchangedtype", Strip, "s"}, {"game.opponentsboarddiffers", Strip, ""},
    {"game.opponentcheated", Strip, ""}, {"game.wrongmove", Strip, ""}, {"game.opponentsamesquare", Strip, "cc"},
    {"game.client.wrongsquare", Strip, "c"}, {"game.server.wrongsquare", Strip, "c"},
    {"game.client.download.animation.started", Strip, ""}, {"game.server.download.animation.started", Strip, ""},
    {"game.client.download.animation.finished", Strip, "s"}, {"game.server.download.animation.finished", Strip, "s"},
    {"game.client.download.animation.failed", Strip, ""}, {"game.server.download.animation.failed", Strip, ""},
    {"io.filenotfound", Strip, ""}, {"io.openfailed", Strip, "s"}, {"io.loadgamefailed", Strip, "s"}, {"io.savegamefailed", Strip, "s"},
    {"io.savegameOK", Strip, ""}, {"io.invalidgamename", Strip, "s"}, {"io.deletiongamefailed", Strip, "s"},
    {"io.cataloguedamaged", Strip, "s"}, {"io.cataloguedamagedat", Strip, "sd"},
    {"io.cataloguenotread", Strip, "ss"}, {"io.playerrefused", Strip, "sss"},
    {"io.foldernotwritable", Strip, "ss"}, {"io.logsettingsnotused", Strip, "s"}, {"io.settingsnotread", Strip, "ss"},
    {"io.cataloguenotsaved", Strip, "s"}, {"io.filenotwritten", Strip, "ss"}, {"io.nogametosave", Strip, ""},
    {"client.connectionOK", Strip, ""},
    {"client.connectionNOK", Strip, ""}, {"client.wrongclientversion", Strip, ""}, {"server.bindingOK", Strip, ""},
    {"server.bindingfailed", Strip, "d"}, {"server.connectionOK", Strip, ""}, {"server.connectionNOK", Strip, ""},
    {"server.wrongclientversion", Strip, ""}, {"options.renameduplicatenameofengine", Strip, "s"},
    {"options.createduplicatenameofengine", Strip, "s"},
};

TEST(Messages, EveryKeyHasATextInItsFontWithItsArguments) {
  std::map<std::string, std::string> bundle = readBundle();
  // Stops here when nothing was read, instead of reporting the first key as missing.
  ASSERT_FALSE(bundle.empty());
  for (const Key& k : kKeys) {
    SCOPED_TRACE(k.key);
    auto it = bundle.find(k.key);
    // Has to be fatal, because the next line dereferences the iterator. The first missing key
    // therefore ends the run, while wrong characters or arguments are reported for key after key.
    ASSERT_NE(it, bundle.end());
    const std::string& text = it->second;
    EXPECT_FALSE(text.empty());
    const std::string& allowed = k.font == Button ? kButtonChars : k.font == Row ? kRowChars : kStripChars;
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
      // A conversion and its letter are left out, as they are replaced before the text is drawn. A
      // lone percent sign at the very end is kept and checked like any other character, so only
      // the strip set accepts it.
      if (text[i] == '%' && i + 1 < text.size()) {
        ++i;
        continue;
      }
      shown += text[i];
    }
    EXPECT_EQ(shown.find_first_not_of(allowed), std::string::npos) << "'" << text << "'";
    // Order matters as well as number: a text with "%d %c" fails against "cd". A "%%" fails too,
    // since it adds a percent sign that no row of the table expects.
    EXPECT_EQ(placeholders(text), k.args) << "'" << text << "'";
  }
}

}  // namespace
