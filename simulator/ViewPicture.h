// The view as one image, as the window shows it: the picture and its status
// lines on top. A saved picture, each frame of a recording and of
// kelvara-cli render are made by it.
#pragma once

#include "simulator/DrawSystem.h"

#include <QFont>
#include <QImage>
#include <QStringList>

#include <cstdint>
#include <string>

// The paint box's font: Font at 8 points, as the window draws.
QFont PictureFont(QFont Font);
// Into Image (reused when it has the size, else a new Width x Height RGB32
// image at 96 dots an inch, so that the names have their size on screen).
void DrawViewPicture(QImage& Image, std::int32_t Width, std::int32_t Height, const TPicture& Picture,
                     const TTrailCopy* Trails, const QStringList& Lines, const QFont& Font);

// Writes Image as a PNG file in place, never through a symbolic link and
// only into a regular file. Throws std::runtime_error naming the file.
void WritePngFile(const QImage& Image, const std::string& Path);
