// Showing one file: the choice of viewer by the file's name (the archive viewers, the
// ANSI viewer, an external picture viewer, animation player or text lister), and the
// ANSI viewer itself.
#pragma once

#include <string>

namespace view {

// F7 in the file list: an empty or missing file shows nothing; an archive (the file name's
// extension is in the family table) goes to the archive viewer with its family's row,
// anything else to ViewFile.
void ViewEntry(const std::string& path);
// One file by its extension: refused (.EXE, .COM), the ANSI viewer, or an external program
// looked up by its DOS name (a stand-in where the DOS program is absent or the host cannot
// start it); a failed run names the program tried.
void ViewFile(const std::string& path);
// ViewFile for an archive member just extracted: .ZOO and .PAK are refused too, and the
// background pattern is not redrawn.
void ViewExtractedFile(const std::string& path);
// A BBS screen: the file's bytes through the console with its ANSI.SYS emulation, under a
// title row and above " Press ENTER to continue". Only the seven ANSI extensions, written
// in upper case, are shown.
void ViewAnsiFile(const std::string& path);

}  // namespace view
