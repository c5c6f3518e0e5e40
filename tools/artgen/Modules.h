// The parts of the generator; each adds the jobs that draw its files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Art.h"

namespace art {

using Jobs = std::vector<std::function<void()>>;

void addFontJobs(Output& out, Jobs& jobs);
void addBoardJobs(Output& out, Jobs& jobs);
void addWidgetJobs(Output& out, Jobs& jobs);
void addScreenJobs(Output& out, Jobs& jobs);
void addIntroJobs(Output& out, Jobs& jobs);
// faceFiles: the face animations named by the faces and engines files.
void addFaceJobs(Output& out, Jobs& jobs, const std::vector<std::string>& faceFiles);

// The program's icon, as large as the canvas.
void drawIcon(Canvas& c);
// The desktop icons: hicolor/<size>x<size>/apps/vorlane.png.
void writeIcons(Output& out);

// A mock-up of the playing screen made of the files under gameDir.
void writePreview(const std::string& gameDir, const std::string& path);
void writeScreensPreview(const std::string& gameDir, const std::string& setupPath,
                         const std::string& optionsPath);

}  // namespace art
