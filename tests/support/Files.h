// Data files as bytes, for tests that break them in particular ways.
#pragma once

#include <QSize>

#include <filesystem>
#include <vector>

using Bytes = std::vector<unsigned char>;

Bytes ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const Bytes& bytes);

// Offset of the height field of a JPEG stream's frame header (the width
// follows), found by walking the marker segments; -1 when there is none.
long FrameSizeOffset(const Bytes& jpeg);
// The size the frame header declares; invalid when there is none.
QSize DeclaredSize(const Bytes& jpeg);
// Makes the frame header declare another size; false when there is none.
bool DeclareSize(Bytes& jpeg, QSize size);
