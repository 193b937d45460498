// The header gallery: the ten header styles drawn round one sample title, numbered 1 to 10
// for the sysop to pick from in the global setup dialog.
#include "screens/screen_art.h"
#include "screens/screen_images.h"

namespace quilbex::screens {

namespace {

// Styles 1 to 5 on the left, 6 to 10 on the right, each box three rows high. The
// drawing is fixed: its widths and some fill cells differ from the boxes that the
// header box writer makes for the same title.
constexpr AttributeKey kGalleryLegend[] = {
    {'.', 0x03},  // empty cells (black background)
    {'W', 0x0F},  // white: style numbers, style 1 top, style 2 top, style 5 edges
    {'w', 0x07},  // light grey: style 2 sides
    {'k', 0x08},  // dark grey: style 1 and 2 bottoms
    {'G', 0x7F},  // white on light grey: style 1 left filler
    {'g', 0x71},  // blue on light grey: style 1 title
    {'b', 0x17},  // light grey on blue: style 2 left filler
    {'B', 0x1F},  // white on blue: style 2 and 5 titles, style 6 left filler
    {'R', 0x0C},  // light red: style 3 frame
    {'Y', 0x0E},  // yellow: style 3 title
    {'l', 0x19},  // light blue on blue: style 4 top and left, style 10 left filler
    {'z', 0x10},  // black on blue: style 4 right and bottom
    {'y', 0x1E},  // yellow on blue: style 4 title
    {'C', 0x1B},  // light cyan on blue: style 6 and 10 titles
    {'c', 0x03},  // cyan: style 6 shadow, style 7 title, style 8 and 9 frames
    {'m', 0x05},  // magenta: style 7 frame
    {'L', 0x09},  // light blue: style 8 title, style 10 frame
    {'T', 0x0B},  // light cyan: style 9 title
};

constexpr ScreenArt kGalleryArt = {
    .glyph_rows = {
        "       ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄                                               ",
        " 1.      Top 10 Message Posters          6.    Top 10 Message Posters  ▄        ",
        "       ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀             ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀        ",
        "                                                                                ",
        "     ┌────────────────────────────┐          ┌┌┌┌┌┌┌┌┌┌┌┌┌┌┌┌┌┌┌┌┌┌┌┌┌┌┌┐       ",
        " 2.  │   Top 10 Message Posters   │      7.  │  Top 10 Message Posters  │       ",
        "     └────────────────────────────┘          └└└└└└└└└└└└└└└└└└└└└└└└└└└┘       ",
        "                                                                                ",
        "      ┌══════════════════════════┐           ┌──────────────────────────┐       ",
        " 3.   │  Top 10 Message Posters  │       8.  │  Top 10 Message Posters  │       ",
        "      └══════════════════════════┘           └──────────────────────────┘       ",
        "                                                                                ",
        "      ┌──────────────────────────┐            ≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈        ",
        " 4.   │  Top 10 Message Posters  │       9.     Top 10 Message Posters          ",
        "      └──────────────────────────┘            ≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈≈        ",
        "                                                                                ",
        "       --------------------------            ┌──────────────────────────┐       ",
        " 5.      Top 10 Message Posters          10. ├─ Top 10 Message Posters ─┤       ",
        "       --------------------------            └──────────────────────────┘       ",
        "                                                                                ",
        "                                                                                ",
        "                                                                                ",
        "                                                                                ",
        "                                                                                ",
        "                                                                                ",
    },
    .attribute_rows = {
        ".......WWWWWWWWWWWWWWWWWWWWWWWWWW...............................................",
        ".WW....GGgggggggggggggggggggggggg........WW..BBCCCCCCCCCCCCCCCCCCCCCCCCc........",
        ".......kkkkkkkkkkkkkkkkkkkkkkkkkk.............cccccccccccccccccccccccccc........",
        "................................................................................",
        ".....WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW..........mmmmmmmmmmmmmmmmmmmmmmmmmmmm.......",
        ".WW..w.bbBBBBBBBBBBBBBBBBBBBBBBBB.w......WW..m..cccccccccccccccccccccc..m.......",
        ".....kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk..........mmmmmmmmmmmmmmmmmmmmmmmmmmmm.......",
        "................................................................................",
        "......RRRRRRRRRRRRRRRRRRRRRRRRRRRR...........cccccccccccccccccccccccccccc.......",
        ".WW...R..YYYYYYYYYYYYYYYYYYYYYY..R.......WW..c..LLLLLLLLLLLLLLLLLLLLLL..c.......",
        "......RRRRRRRRRRRRRRRRRRRRRRRRRRRR...........cccccccccccccccccccccccccccc.......",
        "................................................................................",
        "......lllllllllllllllllllllllllllz............cccccccccccccccccccccccccc........",
        ".WW...lllyyyyyyyyyyyyyyyyyyyyyyyyz.......WW.....TTTTTTTTTTTTTTTTTTTTTT..........",
        "......lzzzzzzzzzzzzzzzzzzzzzzzzzzz............cccccccccccccccccccccccccc........",
        "................................................................................",
        ".......WWWWWWWWWWWWWWWWWWWWWWWWWW............LLLLLLLLLLLLLLLLLLLLLLLLLLLL.......",
        ".WW....BBBBBBBBBBBBBBBBBBBBBBBBBB........WWW.LLlCCCCCCCCCCCCCCCCCCCCCCCLL.......",
        ".......WWWWWWWWWWWWWWWWWWWWWWWWWW............LLLLLLLLLLLLLLLLLLLLLLLLLLLL.......",
        "................................................................................",
        "................................................................................",
        "................................................................................",
        "................................................................................",
        "................................................................................",
        "................................................................................",
    },
    .legend = kGalleryLegend,
};

constexpr BuiltImage kGallery = BuildScreenImage(kGalleryArt);
static_assert(kGallery.error.empty(), "gallery art: not 80x25, or an unknown glyph or key");

}  // namespace

const console::ScreenImage& HeaderGalleryScreen() { return kGallery.image; }

}  // namespace quilbex::screens
