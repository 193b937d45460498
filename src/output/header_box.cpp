// The three-line box that frames every list title.
#include "output/header_box.h"

#include "output/color_sequence.h"

namespace quilbex::output {

namespace {

// Glyph and attribute positions inside a HeaderStyle.
constexpr int kTopLeft = 0, kTopEdge = 1, kTopRight = 2;
constexpr int kLeftSide = 3, kLeftFiller = 4, kRightFiller = 5, kRightSide = 6;
constexpr int kBottomLeft = 7, kBottomEdge = 8, kBottomRight = 9;
constexpr int kTitle = 10;

void WritePiece(std::string& out, const HeaderStyle& style, int position, std::size_t count = 1) {
  WriteColorSequence(out, style.Attributes[position]);
  out.append(count, static_cast<char>(style.Glyphs[position]));
}

}  // namespace

const HeaderStyle& HeaderStyleFor(std::uint8_t header_style_number) {
  // QUILBEX.CFG may hold any byte here; a number that names no style gets style 1.
  if (header_style_number < 1 || header_style_number > 10) return HeaderStyles[0];
  return HeaderStyles[header_style_number - 1];
}

void WriteHeaderBox(std::string& out, const config::ConfigRecord& config, int sub_bulletin) {
  const HeaderStyle& style = HeaderStyleFor(config.HeaderStyleNumber);
  const std::string title = config.Title[sub_bulletin - 1].Text();
  // The box grows with the title: the edges run one glyph past it on each side.
  const std::size_t edge_length = title.size() + 2;

  WritePiece(out, style, kTopLeft);
  WritePiece(out, style, kTopEdge, edge_length);
  WritePiece(out, style, kTopRight);
  out += "\r\n";

  WritePiece(out, style, kLeftSide);
  WritePiece(out, style, kLeftFiller);
  WriteColorSequence(out, style.Attributes[kTitle]);
  out += title;
  WritePiece(out, style, kRightFiller);
  WritePiece(out, style, kRightSide);
  out += "\r\n";

  WritePiece(out, style, kBottomLeft);
  WritePiece(out, style, kBottomEdge, edge_length);
  WritePiece(out, style, kBottomRight);
  // Line 3 ends in LF CR LF; the lone LF is data and reaches both bulletin files as the
  // empty line below the box.
  out += "\n\r\n";
}

}  // namespace quilbex::output
