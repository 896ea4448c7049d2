#pragma once
// Names of saved mesh files, formed from the song name the user typed and the system's millisecond tick.

#include <cstdint>
#include <string>

// "mesh_stuff_" + tick + ".ply": the name when no song name was given.
std::string defaultMeshFileName(uint64_t tick);

// answer + " " + tick + ".ply", the answer as typed (blanks included; "/" makes a subfolder). An empty
// answer gives defaultMeshFileName. The file must stay inside the data folder: an answer that is an
// absolute path or has a ".." folder in it is refused with a logged warning, and the default name is used.
std::string meshFileName(const std::string& answer, uint64_t tick);
