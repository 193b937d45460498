// Writes host configuration records and USERS.DAT files from a list of users, for the
// tests, the benchmark and the demo board.
#pragma once
