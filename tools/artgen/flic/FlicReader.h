// A small, strict reader of the files that FlcWriter and FlicBuilder produce
// (FLC, and FLI headers; every image and palette chunk type). Used by the
// tests and by artgen's review helpers; it is not the game's decoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FlicWriter.h"

namespace flicwriter {

struct FlcFile {
  bool fli = false;
  int width = 0, height = 0, frames = 0, delayMs = 0;
  uint32_t fileSize = 0;
  Palette palette{};
  std::vector<std::vector<uint8_t>> pixels;  // one picture per counted frame
  bool ringMatchesFirst = false;             // a ring frame exists and leads back to frame 1
};

// Decodes every frame; throws std::runtime_error with a reason on bad data.
FlcFile readFlc(const std::vector<uint8_t>& bytes);
FlcFile readFlcFile(const std::string& path);

}  // namespace flicwriter
