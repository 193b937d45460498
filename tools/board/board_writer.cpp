// Writes host configuration records and USERS.DAT files.
#include "board/board_writer.h"
