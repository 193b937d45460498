// The splash of a generation run: the Quilbex logo, the version and credits lines, and
// "Processing Please Wait", which the completion text later overwrites.
#include "screens/screen_art.h"
#include "screens/screen_images.h"

namespace quilbex::screens {

namespace {

// Each logo letter is a solid figure lit from the top left: white top and left edges,
// a shaded body (light towards the top and right, dark towards the bottom and left)
// and a dark grey shadow on its right and lower edges. Q, i, l and b stand on rows 1
// to 11, u, e and x on rows 4 to 11; one empty column parts two letters.
constexpr AttributeKey kSplashLegend[] = {
    {'.', 0x0F},  // empty cells
    {'W', 0x0F},  // white: top and left edges of the letters
    {'k', 0x08},  // dark grey: right and lower edges, the rules above and below the text
    {'s', 0x78},  // dark grey on light grey: the shaded letter bodies
    {'c', 0x03},  // cyan: the version and credits lines
    {'P', 0x89},  // blinking light blue: "Processing Please Wait"
};

constexpr ScreenArt kSplashArt = {
    .glyph_rows = {
        " ▄▄▄▄▄▄▄▄▄▄                  ▄▄▄▄▄ ▄▄▄▄▄ ▄▄▄▄▄                                  ",
        "█▒▒▒░░░░░░░█                 █▒░░█ █▒░░█ █▒▒░█                                  ",
        "█▒▒▒█▀▀█░░░█                 ▀▀▀▀▀ █▒░░█ █▒▒▒█                                  ",
        "█▒▒▒█  █░░░█    ▄▄▄▄▄  ▄▄▄▄▄ ▄▄▄▄▄ █▒▒░█ █▒▒▒█▄▄▄▄▄▄   ▄▄▄▄▄▄▄▄▄▄  ▄▄▄▄▄   ▄▄▄▄▄",
        "█▒▒▒█  █▒░░█    █▒▒░█  █░░░█ █▒▒░█ █▒▒░█ █▒▒▒▒▒▒░░░░█ █▒▒░░░░░░░░█ █▒▒▒█   █░░░█",
        "█▓▓▒█  █▒▒▒█    █▒▒▒█  █░░░█ █▓▒░█ █▓▒░█ █▓▓▒█▀▀█▒░░█ █▒▒▒█▀▀█░░░█  █▒▒▒█▄█░░░█ ",
        "█▓▓▓█ ▄█▒▒▒█    █▓▒▒█  █░░░█ █▓▒░█ █▓▒░█ █▓▓▓█  █▒▒░█ █▓▒▒▒▒▒▒░░░█   █▒▒▒▒▒░░█  ",
        "█▓▓▓█▄█▒▒▒▒█    █▓▓▓█▄▄█▒▒░█ █▓▒▒█ █▓▒▒█ █▓▓▓█▄▄█▒▒▒█ █▓▓▓█▀▀▀▀▀▀▀   █▓▒▒▒▒▒▒█  ",
        "█▓▓▓▓▓▓█▓▒▒▒█▄  █▓▓▓▓▓▒▒▒▒▒█ █▓▓▒█ █▓▓▒█ █▓▓▓▓▓▓▒▒▒▒█ █▓▓▓█▄▄▄▄▄▄▄  █▓▓▓█▀█▒▒▒█ ",
        "█▓▓▓▓▓▓▓▀█▓▒▒▒█ █▓▓▓▓▓▓▓▒▒▒█ █▓▓▒█ █▓▓▒█ █▓▓▓▓▓▓▓▒▒▒█ █▓▓▓▓▓▓▓▒▒▒█ █▓▓▓█   █▒▒▒█",
        " ▀▀▀▀▀▀▀▀▀▀▀▀▀▀ ▀▀▀▀▀▀▀▀▀▀▀▀ ▀▀▀▀▀ ▀▀▀▀▀ ▀▀▀▀▀▀▀▀▀▀▀▀ ▀▀▀▀▀▀▀▀▀▀▀▀ ▀▀▀▀▀   ▀▀▀▀▀",
        "────────────────────────────────────────────────────────────────────────────────",
        "  Quilbex version 1.0 - A Multiple Bulletin Generator for Renegade BBS Systems  ",
        "    Written for sysops who still keep the lights on - freeware, no warranty     ",
        "────────────────────────────────────────────────────────────────────────────────",
        "                                                                                ",
        "                         ■ Processing Please Wait ■                             ",
        "                                                                                ",
        "                                                                                ",
        "                                                                                ",
        "                                                                                ",
        "                                                                                ",
        "                                                                                ",
        "                                                                                ",
        "                                                                                ",
    },
    .attribute_rows = {
        ".WWWWWWWWWW..................WWWWW.WWWWW.WWWWW..................................",
        "Wssssssssssk.................Wsssk.Wsssk.Wsssk..................................",
        "WssskkkWsssk.................kkkkk.Wsssk.Wsssk..................................",
        "Wsssk..Wsssk....WWWWW..WWWWW.WWWWW.Wsssk.WssskWWWWWW...WWWWWWWWWW..WWWWW...WWWWW",
        "Wsssk..Wsssk....Wsssk..Wsssk.Wsssk.Wsssk.Wssssssssssk.Wssssssssssk.Wsssk...Wsssk",
        "Wsssk..Wsssk....Wsssk..Wsssk.Wsssk.Wsssk.WssskkkWsssk.WssskkkWsssk..WssskWWsssk.",
        "Wsssk.WWsssk....Wsssk..Wsssk.Wsssk.Wsssk.Wsssk..Wsssk.Wssssssssssk...Wsssssssk..",
        "WssskWWssssk....WssskWWWsssk.Wsssk.Wsssk.WssskWWWsssk.Wssskkkkkkkk...Wsssssssk..",
        "WssssssWsssskW..Wssssssssssk.Wsssk.Wsssk.Wssssssssssk.WssskWWWWWWW..WssskkWsssk.",
        "WssssssskWssssk.Wssssssssssk.Wsssk.Wsssk.Wssssssssssk.Wssssssssssk.Wsssk...Wsssk",
        ".kkkkkkkkkkkkkk.kkkkkkkkkkkk.kkkkk.kkkkk.kkkkkkkkkkkk.kkkkkkkkkkkk.kkkkk...kkkkk",
        "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
        "..cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc..",
        "....ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc.....",
        "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
        "................................................................................",
        ".........................PPPPPPPPPPPPPPPPPPPPPPPPPP.............................",
        "................................................................................",
        "................................................................................",
        "................................................................................",
        "................................................................................",
        "................................................................................",
        "................................................................................",
        "................................................................................",
        "................................................................................",
    },
    .legend = kSplashLegend,
};

constexpr BuiltImage kSplash = BuildScreenImage(kSplashArt);
static_assert(kSplash.error.empty(), "splash art: not 80x25, or an unknown glyph or key");

}  // namespace

const console::ScreenImage& SplashScreen() { return kSplash.image; }

}  // namespace quilbex::screens
