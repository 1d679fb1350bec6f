/*
 * Draws the two information screens. ShowSystemInfo writes four label and value lines, taken from
 * the run facts and from DOS queries for memory and free space. ShowDriveInfo queries drives C to
 * Z, lays them out two per row and adds the readable ones up into totals. Every drive figure goes
 * through Grouped, which uses tui::FitNumber with thousands grouping to fit a number into a fixed
 * width. Both screens wait for one key and then return.
 */
#include "areas/info.h"

#include "bbs/helpers.h"
#include "bbs/state.h"
#include "dos/dos.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/text.h"

namespace areas {
namespace {

// Widths for one drive's free or size figure and for the two totals.
constexpr int kSpaceWidth = 14, kTotalWidth = 21;
constexpr char kFirstDrive = 'C', kLastDrive = 'Z';

struct InfoLine {
  int row;
  const char* label;
  std::string value;
};

std::string Grouped(int64_t n, int width) {
  return tui::FitNumber(n, width, bbs::GroupThousands);
}

}  // namespace

std::string DriveSpaceText(int64_t free, int64_t size) {
  // A free value of -1 marks a drive that cannot be read. The dotted text is 14 + 1 + 14 = 29
  // columns, the same width as a readable drive's two figures.
  if (free == -1) return ".............. ..............";
  return Grouped(free, kSpaceWidth) + " " + Grouped(size, kSpaceWidth);
}

std::string BbsNameWithoutThe(std::string_view name) {
  // substr(0, 4) also takes names shorter than four characters. The comparison is on upper case,
  // so "the Board" loses its prefix, while "Theatre" keeps its name because the space is required.
  if (tui::UpperCaseText(name.substr(0, 4)) == "THE ") name.remove_prefix(4);
  return std::string(name);
}

void ShowSystemInfo() {
  tui::ClearWorkArea();
  tui::DrawBackgroundPattern();
  tui::DrawFilledBox(2, 7, 79, 19, 9, 1, 1);
  tui::WriteCentred(8, 11, 1, "MORVEL - P.L.X. BBS v2.6d FILE MANAGER");
  const InfoLine lines[] = {
      {10, "Memory available          : ", std::to_string(dos::MemoryAvailable()) + " bytes"},
      {12, "FBoards.Dat directory     : ", tui::UpperCaseText(bbs::Facts().FboardsDirectory)},
      {14, "Main BBS directory        : ", tui::UpperCaseText(bbs::Facts().StartupDirectory)},
      {16, "Space free (current drive): ", std::to_string(dos::DiskFree(0)) + " bytes."},
  };
  for (const InfoLine& line : lines) {
    tui::WriteAt(8, line.row, 14, 1, line.label);
    tui::WriteAt(38, line.row, 15, 1, line.value);
  }
  tui::WriteCentred(18, 11, 1, "Press any key");
  tui::GetKey();
}

void ShowDriveInfo() {
  tui::ShowTitleScreen();
  tui::ClearRect(1, tui::kRows, tui::kColumns, tui::kRows, 15, 1);
  tui::WriteCentred(
      tui::kRows, 14, 1,
      bbs::Facts().SysopName + "'s \"" + BbsNameWithoutThe(bbs::Facts().BbsName) + "\"");
  tui::DrawFilledBox(3, 4, 78, 22, 14, 1, 1);
  tui::WriteCentred(5, 11, 1, bbs::Facts().BbsName + " Drive Information");
  tui::WriteAt(7, 7, 11, 1, "Space Available     Drive Size");
  tui::WriteAt(47, 7, 11, 1, "Space Available     Drive Size");

  // Two drives a row, C and D on row 8 down to Y and Z on row 19. Drives that share a
  // host file system are each counted, as DOS counted them.
  int64_t total_size = 0, total_free = 0;
  for (char letter = kFirstDrive; letter <= kLastDrive; ++letter) {
    const int index = letter - kFirstDrive;
    const int row = 8 + index / 2;
    // Even indexes (C, E, ...) go in the left column at 5 and odd ones in the right column at 45;
    // Z, index 23, ends up at column 45 of row 19.
    const int label_column = index % 2 == 0 ? 5 : 45;
    const int64_t free = dos::DiskFree(letter);
    const int64_t size = dos::DiskSize(letter);
    // Only positive values are added, so an unreadable drive's -1 never lowers a total.
    if (free > 0) total_free += free;
    if (size > 0) total_size += size;
    tui::WriteAt(label_column, row, 11, 1, std::string(1, letter) + ":");
    tui::WriteAt(label_column + 3, row, 14, 1, DriveSpaceText(free, size));
  }
  tui::WriteAt(5, 21, 11, 1, "Total Space: ");
  tui::WriteAt(16, 21, 15, 1, Grouped(total_size, kTotalWidth));
  tui::WriteAt(45, 21, 11, 1, "Total Free: ");
  tui::WriteAt(56, 21, 15, 1, Grouped(total_free, kTotalWidth));
  tui::WriteCentred(22, 11, 1, "Press Any Key");
  tui::GetKey();
}

}  // namespace areas
