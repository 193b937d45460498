#!/bin/sh
# Writes the starting inputs of every fuzz target into $1/<target>/, one small file each.
# They are spelled here as text so that a person can read and edit them.
set -e
out=${1:-build-fuzz/starters}

# input TARGET NAME FORMAT...: one starting input written with printf.
input() {
  target=$1 name=$2
  shift 2
  mkdir -p "$out/$target"
  # shellcheck disable=SC2059
  printf "$@" >"$out/$target/$name"
}

# counted TEXT CAPACITY: a counted string, its length byte, its text, zeros to its capacity.
counted() {
  printf "\\$(printf %03o ${#1})%s" "$1"
  head -c $(($2 - ${#1})) /dev/zero
}

# bytes VALUE...: one byte each.
bytes() {
  for value in "$@"; do printf "\\$(printf %03o "$value")"; done
}

# A configuration record as a first start writes it, and one a damaged file might hold:
# length bytes past their fields and a header style number that names no style.
mkdir -p "$out/fuzz_config_record"
{
  counted 'C:\RENEGADE\RENEGADE.DAT' 40
  bytes 3 11 8 15 1
  bytes 1 0 0 0 0
  counted BULL1 8; counted N/A 8; counted N/A 8; counted N/A 8; counted N/A 8
  bytes 62 0 0 0 0
  counted 'Top Uploaders' 30; counted 'Top Downloaders' 30; counted 'Top Posters' 30
  counted 'Top Callers' 30; counted 'Top Post/Call Ratios' 30
  bytes 10 10 10 10 10
} >"$out/fuzz_config_record/default"
{
  bytes 255; head -c 40 /dev/zero | tr '\000' 'X'
  bytes 255 255 255 255 200
  bytes 1 1 1 1 1
  for n in 1 2 3 4 5; do bytes 9; printf 'BULLETIN'; done
  bytes 255 255 255 255 255
  for n in 1 2 3 4 5; do bytes 31; head -c 30 /dev/zero | tr '\000' '#'; done
  bytes 0 255 1 99 5
} >"$out/fuzz_config_record/damaged"

# Text lines: CR LF, a lone LF as data, 0x1A as the end, a line past 255 characters.
input fuzz_text_reader crlf 'first line\r\nsecond line\r\n'
input fuzz_text_reader lone_lf 'box top\r\nbox middle\n\r\nbox bottom'
input fuzz_text_reader end_of_text 'kept\r\n\032not read\r\n'
input fuzz_text_reader blank_lines '\r\r\n\n\r\n\r'
input fuzz_text_reader long_line "%0300d\r\nshort\r\n" 7

# Bulletin lines: the clear screen, colour sequences, a lower-case j, a lone ESC, a
# sequence without its letter, and a header box line ending in LF CR LF.
input fuzz_message_converter bulletin \
  '\033[2J\033[1;37;40m\332\033[1;37;40m\304\304\304\r\n\033[0;32;40m 1. \033[1;32;40mUSER\r\n\033[0m\r\n'
input fuzz_message_converter two_clears 'a\033[2Jb\033[2Jc\r\n'
input fuzz_message_converter lower_j 'x\033[2jy\r\nabc\033[2Jdef\r\n'
input fuzz_message_converter lone_escape 'a\033b\r\n\033\033[1m[2J\r\n'
input fuzz_message_converter no_letter 'left\033[12;3\r\nnext \033[K\033[1;1H line\r\n'
input fuzz_bulletin_views colours '\033[2J\033[1;5;34;40mX\033[0;37;40m\304\304\n\r\n\033[0m'
input fuzz_bulletin_views unfinished 'a\033[12;3\304b\033]0;t\007\r\n\033[K\033[m\001\177'
input fuzz_message_converter header_lf '\033[1;34;40m\272 Top Posters \272\n\r\n\032'

# Terminal keys (the first byte sets how the stream is cut into reads): xterm, vt220,
# rxvt, the Linux console, the keypad, typed UTF-8, Enter as CR LF and a lone Escape.
input fuzz_key_decoder xterm '\003\033[A\033[1;5C\033OP\033[15~\033[H\033[F'
input fuzz_key_decoder rxvt_linux '\021\033[3$\033[7~\033[[A\033[[E\033Oa\033[2^'
input fuzz_key_decoder keypad '\000\033Op\033Oy\033OM\033Ok'
input fuzz_key_decoder typed '\005abc\r\ndef\n\177\033x\033'
input fuzz_key_decoder utf8 '\001é■»█☺ ♥♪←◘◙€\342\226'

# DOS names (the first byte picks the drive's directory: 0 the board, 1 the board with a
# slash, 2 none, 3 the text up to the newline).
input fuzz_dos_path users '\000C:\\BBS\\DATA\\USERS.DAT'
input fuzz_dos_path lower_case '\001c:bbs\\data\\'
input fuzz_dos_path climbing '\000C:\\BBS\\..\\..\\..\\RENEGADE.DAT'
input fuzz_dos_path unmapped '\002D:\\RENEGADE.DAT'
input fuzz_dos_path mapped_text '\003board/bbs\nC:..\\Data\\.\\..\\X'
input fuzz_dos_path relative '\000BULLS\\..\\BULL1.ANS'

# Number prompts: byte 0 bit 0 asks for a range, bytes 1..8 are its ends (little-endian),
# byte 9 the prompt's row, then the keys typed.
input fuzz_number_input style '\001\001\000\000\000\012\000\000\000\030  +3 4\r'
input fuzz_number_input refused '\001\001\000\000\000\012\000\000\000\0270\r11\rabc\r$A\r'
input fuzz_number_input any '\000\000\000\000\000\000\000\000\000\000$FFFFFFFF\r'
input fuzz_number_input editing '\000\000\000\000\000\000\000\000\000\00212\010\0339\000\073\r\r-7\r'

# le32 VALUE...: four bytes each, little-endian (negative values as two's complement).
le32() {
  for value in "$@"; do
    bits=$((value & 0xFFFFFFFF))
    bytes $((bits & 255)) $((bits >> 8 & 255)) $((bits >> 16 & 255)) $((bits >> 24 & 255))
  done
}

# user NAME_LENGTH STATUS UPLOAD_K DOWNLOAD_K CALLS POSTS: one user of the ranking target.
user() {
  bytes "$1" "$2"
  le32 "$3" "$4" "$5" "$6"
}

# Boards: byte 0 picks the layout (0 early, 1 Y2Ka2, 2 1.10, 3 1.19; bit 7 takes the rest as
# the user file itself), bytes 1..5 the list lengths, then one user every 18 bytes after
# the template and the sysop: ties, zeros, negatives, deleted and locked-out users.
for layout in 0 1 2 3; do
  mkdir -p "$out/fuzz_user_ranking"
  {
    bytes "$layout" 3 3 10 2 255
    user 8 0 0 0 0 0; user 14 0 0 0 11 0
    user 5 0 500 0 10 5; user 5 0 500 70000 65535 1; user 7 0 0 -5 0 7
    user 5 2 99999 99999 999 999; user 4 1 1 1 3 1; user 7 0 -1 0 2 4
    user 40 0 2147483647 -2147483648 100000 2147483647; user 4 0 0 0 -4 -8
    bytes 1 2 3
  } >"$out/fuzz_user_ranking/board_$layout"
done
{
  bytes 131 10 10 10 10 10
  head -c 1124 /dev/zero
  printf '\005ALPHA'
  head -c 556 /dev/zero
} >"$out/fuzz_user_ranking/raw_1.19"

# Main configuration files: byte 0 picks the size (0 the input's own, 1 Y2Ka2's 9473,
# 2 the 11323 of 1.10, 3 to 7 the sizes of 1.19 to 1.40), then the file from its start.
mkdir -p "$out/fuzz_host_config"
{
  bytes 0; counted 'C:\BBS\DATA\' 40; counted 'C:\BBS\MISC\' 40
  head -c 6949 /dev/zero
} >"$out/fuzz_host_config/early"
{
  bytes 3; counted "What was your favorite pet's name?" 70
  head -c 204 /dev/zero
  counted 'C:\RENEGADE\DATA\' 40; counted 'C:\RENEGADE\MISC\' 40
} >"$out/fuzz_host_config/renegade_1.25"
{
  bytes 1; bytes 41; head -c 41 /dev/zero | tr '\000' 'D'; counted "MI$(printf '\007')SC" 40
} >"$out/fuzz_host_config/damaged_y2ka2"

# quilbex.toml: the worked weekly example, and one of every key.
input fuzz_settings weekly '[bulletin.3]\nperiod = "7 days"\ntitles = { D = "Top Callers This Week" }\n'
input fuzz_settings every_key 'exclude = ["CO SYSOP", "TEST USER  ", 5]\nkeep_days = 62\n[bulletin.1]\nperiod = "month"\n[bulletin.2]\nperiod = "week"\ntitles = { A = "\342\226\210 Up", E = "x" }\n[web]\ndirectory = "www"\n'

# Keys, headers and values at the depth limits and one beyond them.
input fuzz_settings header_16 '[a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p]\nx = 1\n'
input fuzz_settings header_17 '[bulletin.1]\nperiod = "week"\n[a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q]\n'
input fuzz_settings key_17 'a."b.c".d.e.f.g.h.i.j.k.l.m.n.o.p.q.r = 1\n'
input fuzz_settings inline_key_17 't = { x = 1, a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q = 2 }\n'
input fuzz_settings lists_16 'exclude = [[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]\n'
input fuzz_settings lists_17 'exclude = [[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]\n'
input fuzz_settings tables_17 'x = {a={a={a={a={a={a={a={a={a={a={a={a={a={a={a={a={a=1}}}}}}}}}}}}}}}}}\n'
input fuzz_settings quoted_depth 'x = """[[[[[[[[[[[[[[[[[[\n"""\n[web]\ndirectory = "a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r[[[[[[[[[[[[[[[[[[" # [[[[[[[[[[[[[[[[[[\n'

# Snapshots: a header of two records and its records, and a header that counts more.
snapshot_header() {
  printf 'QBXSNAP\032'; bytes 1 0 20 0 "$1" 0 0 0 234 7 1 5; head -c 12 /dev/zero
}
mkdir -p "$out/fuzz_snapshot"
{ snapshot_header 2; head -c 20 /dev/zero; bytes 100 0 0 0 1 0 0 0 2 0 0 0 5 0 0 0 1 2 3 4; } \
  >"$out/fuzz_snapshot/two_records"
{ snapshot_header 9; bytes 255 255 255 255; } >"$out/fuzz_snapshot/cut_short"
