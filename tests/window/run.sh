#!/usr/bin/env bash
# Window tests: the real t846.exe in a real window under Xvfb and Wine (LANG=ja_JP.UTF-8),
# driven by xdotool like a user; every wait is bounded. Each case runs in a folder of its own
# with the program, a transfer file and a settings file, and checks the files afterwards.
# Usage: tests/window/run.sh [BUILD_DIR]   (default build/win64; writes build/window.png, and
# build/window-144.png and build/window-192.png at those DPI)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/win64}" && pwd)
exe=$build/t846.exe
here=$root/tests/window
sample=$root/samples/JWC_TEMP.TXT          # the transfer file as the host hands it over
work=$build/window-test
# A Wine prefix of their own, made while the X server below runs: a prefix first started
# without a display takes its screen for 1024 x 768 and keeps windows within that.
export WINEPREFIX=$build/window-prefix WINEDEBUG=-all
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

passed=0 failed=0
fail() { echo "FAIL: $case_name: $*" >&2; case_ok=0; }
check() { [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"; }

# --- X server and Wine ---
xvfb_pid="" clip_pid="" hold_pids=""
cleanup() {
    for p in $xvfb_pid $clip_pid $hold_pids; do kill "$p" 2>/dev/null || true; done
}
trap cleanup EXIT
rm -rf "$work" && mkdir -p "$work"
# A 2560 x 1600 screen: the window at its fitting size at 2x (192 DPI) fits beside nothing.
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

wineboot -i >/dev/null 2>&1 || true
# The Japanese Windows fonts the window names, mapped to the IPA fonts the machine has.
printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
    '"MS UI Gothic"="IPAPGothic"' '"MS Gothic"="IPAGothic"' '"ＭＳ ゴシック"="IPAGothic"' \
    '"MS PGothic"="IPAPGothic"' '"ＭＳ Ｐゴシック"="IPAPGothic"' |
    { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$work/fonts.reg"
wine regedit /S "$work/fonts.reg" >/dev/null 2>&1 || true

# The screen's DPI for the programs started from now on (Wine reads it when a program starts).
set_dpi() {
    printf '%s\r\n' 'REGEDIT4' '' '[HKEY_CURRENT_USER\Control Panel\Desktop]' \
        "\"LogPixels\"=dword:$(printf %08x "$1")" >"$work/dpi.reg"
    wine regedit /S "$work/dpi.reg" >/dev/null 2>&1 || true
}
set_dpi 96

x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -municode -static -o "$work/probe.exe" \
    "$here/probe.cpp" -lcomctl32 -lgdi32
probe() { wine "$work/probe.exe" "$@" 2>/dev/null | tr -d '\r'; }

# --- Fixtures ---
# Settings file in the old style (ANSI code page 932, LF line ends) so that a rewrite is visible: position
# 100, 80; all five options on; current table 2. Table 1: colour 5 for group 0 layer 0; table 2:
# (g + l) % 9 + 1 everywhere; table 3: 7 everywhere; the rest empty.
make_dat() {
    {
        printf '%s\n' 100 80 '' 1 1 1 1 1 2
        for t in $(seq 1 20); do
            case $t in 1) echo "表1" ;; 2) echo "壁・建具 (g+l)%9+1" ;; *) echo "" ;; esac
            for g in $(seq 0 15); do
                for l in $(seq 0 15); do
                    case $t in
                        1) [ $g = 0 ] && [ $l = 0 ] && echo 5 || echo 0 ;;
                        2) echo $(((g + l) % 9 + 1)) ;;
                        3) echo 7 ;;
                        *) echo 0 ;;
                    esac
                done
            done
        done
    } | iconv -f UTF-8 -t CP932 >"$1"
}
make_dat "$work/t846.dat.in"

new_case() {
    case_name=$1 case_ok=1
    dir=$work/$1
    mkdir -p "$dir"
    cp "$exe" "$dir/t846.exe"
    cp "$sample" "$dir/JWC_TEMP.TXT"
    cp "$work/t846.dat.in" "$dir/t846.dat"
}
end_case() {
    if [ "$case_ok" = 1 ]; then passed=$((passed + 1)); echo "ok: $case_name"; else failed=$((failed + 1)); fi
}

# Starts the tool in $dir and waits (at most 30 s) until its window shows; sets pid, win, ox, oy
# (the client area's origin on the screen) and kx, ky (where keys are typed: over the memo).
start_tool() {
    (cd "$dir" && exec wine ./t846.exe >/dev/null 2>&1) &
    pid=$!
    win=""
    for _ in $(seq 150); do
        win=$(xdotool search --onlyvisible --name '^t846' 2>/dev/null | head -n1 || true)
        [ -n "$win" ] && break
        sleep 0.2
    done
    [ -n "$win" ] || { fail "the window did not appear"; return 1; }
    probe info >"$dir/info.txt"
    key_point
}
# Keys go to the window under the pointer (no window manager): the middle of the memo, asked
# again after the window changed its place or size.
key_point() {
    local origin r
    origin=$(probe info | sed -n 's/^origin=//p')
    ox=${origin%,*} oy=${origin#*,}
    r=$(probe rect 1103 | sed -n 's/^rect=//p')
    IFS=, read -r rx ry rw rh <<<"$r"
    kx=$((rx + rw / 2)) ky=$((ry + rh / 3))
    xdotool mousemove $((ox + kx)) $((oy + ky))
}

# Waits (at most 30 s) for the tool to end.
wait_exit() {
    for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; return 0; }; sleep 0.1; done
    fail "the program did not end"
    kill "$pid" 2>/dev/null || true
}

click() { xdotool mousemove $((ox + $1)) $((oy + $2)) click 1; sleep 0.3; }
# The places of the tabs, cells and controls come from the window (the probe asks it), so the
# cases hold whatever the layout, the DPI or the window's size: "x y", the middle, client
# coordinates.
centre() { IFS=, read -r cx cy cw ch <<<"$(sed -n 's/^rect=//p')"; echo "$((cx + cw / 2)) $((cy + ch / 2))"; }
tab_at() { probe tabrect "$1" | centre; }                            # tab index
cell_at() { probe cellrect "$1" "$2" | centre; }                     # grid cell col, row
control_at() { probe rect "$1" | centre; }                           # control id
click_tab() { click $(tab_at "$1"); }
click_cell() { click $(cell_at "$1" "$2"); }                         # body cell col, row (1-16)
click_control() { click $(control_at "$1"); }
key() { xdotool mousemove $((ox + kx)) $((oy + ky)) key --delay 80 "$@"; sleep 0.3; }
type_text() { xdotool mousemove $((ox + kx)) $((oy + ky)) type --delay 80 "$1"; sleep 0.3; }
ui_text() { probe text "$1" | sed -n 's/^text=//p'; }              # a label's text by its id
cell_text() { probe cell "$1" "$2" | sed -n 's/^cell=//p'; }     # what a grid cell shows
# Gives the window a client area of W x H, as dragging its frame does; prints what it then has.
resize_client() { probe resize "$1" "$2" | sed -n 's/^client=//p'; }

# Line n of a settings file, without its line end.
dat_line() { sed -n "${2}p" "$1" | tr -d '\r' | sed 's/^\xef\xbb\xbf//'; }
# Line of value k (0-255) of table t.
value_line() { echo $((11 + 257 * ($1 - 1) + $2)); }

# What the console front end writes for the same input and settings ($1) and arguments; the
# result is $dir/reference/JWC_TEMP.TXT.
console_reference() {
    local ref=$dir/reference
    mkdir -p "$ref"
    cp "$exe" "$ref/t846.exe"
    cp "$sample" "$ref/JWC_TEMP.TXT"
    cp "$1" "$ref/t846.dat"
    (cd "$ref" && wine ./t846.exe "${@:2}" >"$ref/output.txt" 2>&1) ||
        { fail "console front end failed: $(tr -d '\r' <"$ref/output.txt")"; return 1; }
}
same_as_console() {
    if console_reference "$@"; then
        cmp -s "$dir/JWC_TEMP.TXT" "$dir/reference/JWC_TEMP.TXT" ||
            fail "transfer file differs from the console front end's (${*:2})"
    fi
}

# The close question: waits for it, checks its text, answers with a key ($1: Escape, Return or y).
answer_close_question() {
    if probe wait-box 10000 >"$dir/box.txt"; then
        check "close question" "$(sed -n 's/^text=//p' "$dir/box.txt")" "変更した変換表を保存せずに閉じますか？"
        key "$1"
        probe wait-gone 10000 || fail "the close question stayed"
    else
        fail "no close question"
    fi
}
files_untouched() {
    cmp -s "$dir/JWC_TEMP.TXT" "$sample" || fail "$1 changed the transfer file"
    cmp -s "$dir/t846.dat" "$work/t846.dat.in" || fail "$1 changed the settings file"
}

# (e) caption and client size, the controls the window is made of, and the screenshot;
# then Escape: (b) nothing is written.
new_case look-and-escape
if start_tool; then
    check caption "$(sed -n 's/^caption=//p' "$dir/info.txt")" "t846－レイヤ→線色変換"
    # A first start (no WINDOW= line): the fitting size, which shows the whole table.
    check "client size" "$(sed -n 's/^client=//p' "$dir/info.txt")" "$(probe fitting | sed -n 's/^fitting=//p')"
    check "whole table" "$(probe view | sed -n 's/^view=//p')" "1 1 16 16"
    check "frame" "$(grep -E '^(sysmenu|minimizebox|maximizebox|sizable)=' "$dir/info.txt" | tr '\n' ' ')" \
        "sysmenu=1 minimizebox=1 maximizebox=1 sizable=1 "
    check "tabs" "$(sed -n 's/^tabs=//p' "$dir/info.txt")" 20
    check "selected tab" "$(sed -n 's/^tab=//p' "$dir/info.txt")" 1
    check "comment" "$(sed -n 's/^comment=//p' "$dir/info.txt")" "壁・建具 (g+l)%9+1"
    check "options" "$(sed -n 's/^options=//p' "$dir/info.txt")" 11111
    check "position" "$ox,$oy" "$(probe info | sed -n 's/^origin=//p')"
    import -window "$win" "$root/build/window.png"
    # Tab order: tab strip, comment, grid, check boxes 1-5, OK, Cancel, preview, help, Clear,
    # import, and round.
    order=""
    for id in 1100 1101 1102 1111 1112 1113 1114 1115 1 2 1005 1006 1003 1004 1100; do
        [ -z "$order" ] || key Tab
        order="$order $(probe focus "$id" 6000 | sed -n 's/^focus=//p' || true)"
    done
    check "Tab order" "$order" " 1100 1101 1102 1111 1112 1113 1114 1115 1 2 1005 1006 1003 1004 1100"
    key shift+Tab
    check "Shift+Tab from the tab strip" "$(probe focus 1004 3000 | sed -n 's/^focus=//p')" 1004
    key Escape
    wait_exit
    cmp -s "$dir/JWC_TEMP.TXT" "$sample" || fail "Escape changed the transfer file"
    cmp -s "$dir/t846.dat" "$work/t846.dat.in" || fail "Escape changed the settings file"
fi
end_case

# (b) closing the window (Alt+F4, as the close box) writes nothing either; after an edit it
# asks first, and はい closes.
new_case close-box
if start_tool; then
    click_tab 2
    click_cell 1 1
    type_text 9
    key alt+F4
    answer_close_question y
    wait_exit
    cmp -s "$dir/JWC_TEMP.TXT" "$sample" || fail "closing changed the transfer file"
    cmp -s "$dir/t846.dat" "$work/t846.dat.in" || fail "closing changed the settings file"
fi
end_case

# (a) Enter: the transfer file is what the console front end writes, the settings are rewritten.
new_case enter
if start_tool; then
    key Return
    wait_exit
    same_as_console "$work/t846.dat.in" --verbose
    cmp -s "$dir/JWC_TEMP.TXT" "$sample" && fail "transfer file was not rewritten"
    check "settings file BOM" "$(head -c3 "$dir/t846.dat" | od -An -tx1 | tr -d ' ')" efbbbf
    # The tables' 5149 lines, then the window's size.
    check "settings lines" "$(grep -c $'\r$' "$dir/t846.dat")" 5150
    case $(dat_line "$dir/t846.dat" 5150) in WINDOW=*' 0') ;; *) fail "line 5150: $(dat_line "$dir/t846.dat" 5150)" ;; esac
    check "current table" "$(dat_line "$dir/t846.dat" 9)" 2
    check "table 2 comment" "$(dat_line "$dir/t846.dat" 267)" "壁・建具 (g+l)%9+1"
    check "table 2, group 1, layer 2" "$(dat_line "$dir/t846.dat" "$(value_line 2 18)")" 4
fi
end_case

# (c) Type into a cell of table 1, switch to tab 3 and back, Enter: the value is stored
# normalised, an edit undone with Escape is not, and table 1 (selected at OK) converts.
new_case edit-switch-ok
if start_tool; then
    click_tab 0
    click_cell 2 1
    type_text 9
    key Escape                                       # undoes the edit, the window stays
    kill -0 "$pid" 2>/dev/null || fail "Escape in a cell closed the window"
    click_cell 1 1
    type_text '$65'                    # hexadecimal 101, an SXF colour
    click_tab 2
    click_tab 0
    key Return
    wait_exit
    check "current table" "$(dat_line "$dir/t846.dat" 9)" 1
    check "typed value" "$(dat_line "$dir/t846.dat" "$(value_line 1 0)")" 101
    check "undone edit" "$(dat_line "$dir/t846.dat" "$(value_line 1 1)")" 0
    check "table 3 untouched" "$(dat_line "$dir/t846.dat" "$(value_line 3 0)")" 7
    same_as_console "$dir/t846.dat" --table 1        # table 1 as saved, with the typed value
fi
end_case

# (d) Clear, Yes, OK: the shown table is saved empty, the others stay.
new_case clear-yes-ok
if start_tool; then
    click_control 1003                               # 内容クリア
    if probe wait-box 10000 >"$dir/box.txt"; then
        check "question" "$(sed -n 's/^text=//p' "$dir/box.txt" | head -n1)" \
            "この設定画面のレイヤ設定をクリアします。よろしいですか？"
        key Return                                   # Yes is the default answer
        probe wait-gone 10000 || fail "the message box stayed"
        key alt+y                                    # ＯＫ (&Y)
        wait_exit
        check "comment" "$(dat_line "$dir/t846.dat" 267)" ""
        nonzero=$(sed -n '268,523p' "$dir/t846.dat" | tr -d '\r' | grep -vc '^0$' || true)
        check "non-zero values in table 2" "$nonzero" 0
        check "table 1 untouched" "$(dat_line "$dir/t846.dat" "$(value_line 1 0)")" 5
    else
        fail "no confirmation box"
        kill "$pid" 2>/dev/null || true
    fi
fi
end_case

# Import: the dialog opens in the program's folder with its title; the chosen file's layer
# colours fill the shown table, and OK saves them and the file's folder.
new_case import-jwf
printf '%s\r\n' '[layer colours]' 'LAYCOL_0=1,2,3,4,5,6,7,8,9,101,102,103,104,105,106,107' \
    'LAYCOL_a=5,5' 'LAYCOL_G=9' >"$dir/layers.jwf"
if start_tool; then
    click_control 1004                               # JWF読込み
    if probe wait-box 10000 >"$dir/box.txt"; then
        check "dialog title" "$(sed -n 's/^box=//p' "$dir/box.txt")" "環境設定ファイル（JWF）を読込む"
        type_text layers.jwf
        key Return
        probe wait-gone 10000 || fail "the file dialog stayed"
        key alt+y
        wait_exit
        row0=$(sed -n "$(value_line 2 0),$(value_line 2 15)p" "$dir/t846.dat" | tr -d '\r' | tr '\n' ' ')
        check "group 0" "$row0" "1 2 3 4 5 6 7 8 9 101 102 103 104 105 106 107 "
        rowA=$(sed -n "$(value_line 2 160),$(value_line 2 163)p" "$dir/t846.dat" | tr -d '\r' | tr '\n' ' ')
        check "group A" "$rowA" "5 5 0 0 "
        check "group 1 emptied" "$(dat_line "$dir/t846.dat" "$(value_line 2 16)")" 0
        case $(dat_line "$dir/t846.dat" 3) in
            *'\import-jwf\') ;;
            *) fail "line 3 is not the folder of the imported file: $(dat_line "$dir/t846.dat" 3)" ;;
        esac
    else
        fail "no file dialog"
        kill "$pid" 2>/dev/null || true
    fi
fi
end_case

# What the selection holds: names from the host's block in the headers, the counts in the cells,
# the focused cell's line, and the live number after typing a value and toggling an option.
new_case names-and-counts
if start_tool; then
    check "group 0 header" "$(cell_text 0 1)" "0 一階平面"
    click_cell 2 1                                   # group 0, layer 1: the write layer
    check "layer 1 header" "$(cell_text 2 0)" "1 壁"
    check "cell 0-1" "$(cell_text 2 1)" "2 [14] 書"
    check "cell 0-6" "$(cell_text 7 1)" "7"
    check "cell 0-F" "$(cell_text 16 1)" "7 ×"
    check "cell line" "$(ui_text 1108)" "0-1 一階平面／壁（書込レイヤ）：線 14　線色 1 → 2"
    check "live number" "$(ui_text 1107)" "選択 49 要素・表② で変わる 41"
    type_text 1
    key Return                                       # commits, and moves down
    check "live number after typing" "$(ui_text 1107)" "選択 49 要素・表② で変わる 27"
    click_cell 2 1
    check "cell line after typing" "$(ui_text 1108)" "0-1 一階平面／壁（書込レイヤ）：線 14　線色 1 → 1"
    click_control 1111                               # 点 off
    check "live number after an option" "$(ui_text 1107)" "選択 49 要素・表② で変わる 27"
    click_control 1112                               # 文字 off
    check "live number without texts" "$(ui_text 1107)" "選択 49 要素・表② で変わる 23"
    click_cell 2 2                                   # group 1, layer 1: 植栽
    check "layer 1 header of group 1" "$(cell_text 2 0)" "1 植栽"
    import -window "$win" "$root/build/window.png"
    key Escape
    answer_close_question y
    wait_exit
    cmp -s "$dir/JWC_TEMP.TXT" "$sample" || fail "Escape changed the transfer file"
fi
end_case

# The preview: opens from its button, shows the drawing, follows a cell edit, Escape in it closes
# the preview alone, Alt+P opens it again; neither file is written.
preview_pixels() { probe preview "$@" | sed -n 's/^pixels=//p'; }
wait_preview() {                                     # $1: 1 open, 0 closed
    for _ in $(seq 50); do
        [ "$(probe preview 0 0 0 | sed -n 's/^open=//p')" = "$1" ] && return 0
        sleep 0.2
    done
    return 1
}
new_case preview
if start_tool; then
    click_control 1005                               # プレビュー (&P)
    if wait_preview 1; then
        pwin=$(xdotool search --onlyvisible --name '^プレビュー' | head -n1)
        sleep 1
        [ -n "$pwin" ] && import -window "$pwin" "$root/build/preview.png"
        teal=$(preview_pixels 0 128 128)             # colour 7 on screen
        click_cell 2 1                               # group 0, layer 1: the walls
        type_text 7
        key Return
        sleep 1
        teal_after=$(preview_pixels 0 128 128)
        [ "${teal_after:-0}" -gt $(( ${teal:-0} + 100 )) ] ||
            fail "the preview did not follow the edit: $teal -> $teal_after pixels of colour 7"
        eval "$(xdotool getwindowgeometry --shell "$pwin")"
        xdotool mousemove $((X + 100)) $((Y + 100)) click 1 sleep 0.3 key Escape   # in the preview
        sleep 0.5
        wait_preview 0 || fail "Escape did not close the preview"
        check "the tool after Escape in the preview" "$(probe info | sed -n 's/^tabs=//p')" 20
        key alt+p
        wait_preview 1 || fail "Alt+P did not open the preview"
        click_control 2                              # キャンセル (&N): the preview goes with it
        answer_close_question y
        wait_exit
        cmp -s "$dir/JWC_TEMP.TXT" "$sample" || fail "the preview changed the transfer file"
        cmp -s "$dir/t846.dat" "$work/t846.dat.in" || fail "the preview changed the settings file"
    else
        fail "the preview did not open"
        kill "$pid" 2>/dev/null || true
    fi
fi
end_case

# Spreadsheet editing of table 1 (all 0 but group 0 layer 0 = 5): a tab-separated block from
# the X clipboard (what a spreadsheet puts there) pasted with Ctrl+V and normalised (50 -> 0),
# undone and redone; a range copied back to the clipboard; a value filled into a range with
# Ctrl+Enter; a dragged range emptied with Delete; the context menu's Undo; then OK saves.
new_case paste-undo-ok
value() { cell_text "$1" "$2" | cut -d' ' -f1; }                   # the value without marks
block() {                                                        # values of a range, row by row
    local out="" r c
    for r in $(seq "$2" "$4"); do for c in $(seq "$1" "$3"); do out="$out$(value "$c" "$r") "; done; done
    echo "$out"
}
if start_tool; then
    click_tab 0
    printf '101\t2\t3\r\n4\t50\t6\r\n' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
    clip_pid=$!
    sleep 0.5
    click_cell 2 3                                   # group 2, layer 1
    key ctrl+v
    check "pasted" "$(block 2 3 4 4)" "101 2 3 4 0 6 "
    key ctrl+z
    check "undone" "$(block 2 3 4 4)" "0 0 0 0 0 0 "
    key ctrl+y
    check "redone" "$(block 2 3 4 4)" "101 2 3 4 0 6 "
    click_cell 2 3
    key shift+Right shift+Down                       # the range (2,3)-(3,4)
    key ctrl+c
    check "copied" "$(xclip -o -selection clipboard | tr -d '\r' | tr '\t\n' ',;')" "101,2;4,0;"
    click_cell 1 6                                   # group 5, layers 0-2: 7 with Ctrl+Enter
    key shift+Right shift+Right
    type_text 7
    key ctrl+Return
    check "filled" "$(block 1 6 4 6)" "7 7 7 0 "
    read -r fx fy <<<"$(cell_at 2 1)"
    read -r tx ty <<<"$(cell_at 1 1)"
    xdotool mousemove $((ox + fx)) $((oy + fy)) mousedown 1 mousemove $((ox + tx - 10)) $((oy + ty)) mouseup 1
    sleep 0.3
    key Delete                                       # dragged from (2,1) to (1,1)
    check "deleted" "$(block 1 1 2 1)" "  "
    # A right click outside the range selects the cell under it; the menu's Undo (U) takes the
    # last step back: the Delete.
    read -r mx my <<<"$(cell_at 1 6)"
    xdotool mousemove $((ox + mx)) $((oy + my)) click 3
    sleep 0.5
    key u
    check "menu undo" "$(block 1 1 2 1)" "5 0 "
    key alt+y                                        # OK (Enter in the grid moves down)
    wait_exit
    t1() { dat_line "$dir/t846.dat" "$(value_line 1 "$1")"; }
    check "saved paste" "$(t1 33) $(t1 34) $(t1 35) $(t1 49) $(t1 50) $(t1 51)" "101 2 3 4 0 6"
    check "saved fill" "$(t1 80) $(t1 81) $(t1 82) $(t1 83)" "7 7 7 0"
    check "saved group 0" "$(t1 0) $(t1 1)" "5 0"
    same_as_console "$dir/t846.dat" --table 1
fi
kill "$clip_pid" 2>/dev/null || true
end_case

# A settings file held open by another program without sharing: the status line says so, OK
# writes the transfer file and leaves the settings file as it was.
hold() {                                          # hold FILE SHARE, until killed
    wine "$work/probe.exe" hold "Z:$1" "$2" >"$1.held" 2>/dev/null &
    hold_pids="$hold_pids $!"
    for _ in $(seq 100); do grep -q held=1 "$1.held" 2>/dev/null && return 0; sleep 0.1; done
    fail "could not hold $1"
}
release() { for p in $hold_pids; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done; hold_pids=""; }
new_case dat-held
hold "$dir/t846.dat" none
if start_tool; then
    case $(ui_text 1109) in
        *"t846.dat を読み込めません（変換表は保存されません）"*) ;;
        *) fail "problem line: $(ui_text 1109)" ;;
    esac
    key Return
    wait_exit
    cmp -s "$dir/JWC_TEMP.TXT" "$sample" && fail "transfer file was not written"
fi
release
cmp -s "$dir/t846.dat" "$work/t846.dat.in" || fail "the held settings file was written over"
end_case

# Both files held (readable, not replaceable) when OK writes: one box, caption "t846", names
# both; the transfer file stays as the host wrote it, the settings file as it was.
new_case write-fails
if start_tool; then
    hold "$dir/t846.dat" read
    hold "$dir/JWC_TEMP.TXT" read
    key Return
    if probe wait-box 10000 >"$dir/box.txt"; then
        check "box caption" "$(sed -n 's/^box=//p' "$dir/box.txt")" "t846"
        check "first line" "$(sed -n 's/^text=//p' "$dir/box.txt")" "変換結果を書き込めませんでした。図面は変更されません。"
        grep -q '^変換表を保存できませんでした。' "$dir/box.txt" || fail "the settings file is not named"
        grep -qi 'JWC_TEMP.TXT' "$dir/box.txt" || fail "no path of the transfer file"
        check "status line beside the box" "$(ui_text 1107)" ""   # no progress text stays
        key Return
        wait_exit
    else
        fail "no box"
        kill "$pid" 2>/dev/null || true
    fi
fi
release
cmp -s "$dir/JWC_TEMP.TXT" "$sample" || fail "the transfer file changed"
cmp -s "$dir/t846.dat" "$work/t846.dat.in" || fail "the settings file changed"
end_case

# A saved position on no monitor: the window comes up on the screen.
new_case off-screen
{ printf '%s\n' -5000 -5000; tail -n +3 "$work/t846.dat.in"; } >"$dir/t846.dat"
if start_tool; then
    [ "$ox" -ge 0 ] && [ "$oy" -ge 0 ] && [ "$ox" -lt 2048 ] && [ "$oy" -lt 1536 ] ||
        fail "window origin $ox,$oy is off the screen"
    key Escape
    wait_exit
fi
end_case

# The settings of the cases below: table 2 (the current one) holds 101 + g * 16 + l, every
# three-digit value from 101 to 356.
sed_sxf() {
    awk 'NR >= 268 && NR <= 523 { print 101 + NR - 268; next } { print }' "$work/t846.dat.in" >"$1"
}
# The pixel at client x, y of the screenshot $1 as "r,g,b".
pixel() { convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)],%[fx:int(255*p{'"$2"','"$3"'}.g)],%[fx:int(255*p{'"$2"','"$3"'}.b)]' info:; }
near() { local d=$(($1 - $2)); [ "${d#-}" -le 2 ]; }
check_fit() { probe fit "$1" >"$dir/fit-$1.txt" || fail "clipped at $1 DPI: $(grep clipped= "$dir/fit-$1.txt" | tr '\n' ' ')"; }
check_cells() {                                  # check_cells DPI: every shown cell's texts fit
    probe cells "$1" >"$dir/cells-$1.txt" ||
        fail "cells at $1 DPI: $(grep -E '^(bad|checked)=' "$dir/cells-$1.txt" | head -n 5 | tr '\n' ' ')"
}
# No sliver of a cell beyond the last whole row and column: the grid's empty face there.
check_edges() {                                  # check_edges SHOT
    local view l t c r last gx gy gw gh face
    view=$(probe view | sed -n 's/^view=//p')
    read -r l t c r <<<"$view"
    IFS=, read -r gx gy gw gh <<<"$(probe rect 1102 | sed -n 's/^rect=//p')"
    IFS=, read -r lx ly lw lh <<<"$(probe cellrect $((l + c - 1)) $((t + r - 1)) | sed -n 's/^rect=//p')"
    face=$(pixel "$1" $((gx + gw / 2)) $((gy + gh + 3)))     # the tab page's face below the grid
    if [ $((ly + lh + 4)) -lt $((gy + gh - 20)) ]; then
        check "below the last whole row" "$(pixel "$1" $((lx + lw / 2)) $((ly + lh + 4)))" "$face"
    fi
    if [ $((lx + lw + 4)) -lt $((gx + gw - 20)) ]; then
        check "right of the last whole column" "$(pixel "$1" $((lx + lw + 4)) $((ly + lh / 2)))" "$face"
    fi
}

# The window at 96, 144 and 192 DPI. A first start takes the fitting size, which shows every
# cell and both headers and fits a 1366 x 768 screen at 96 DPI and a 2560 x 1440 one at 192
# (less a task bar of 48 px at 100 %); every value 101-356 and every four-character name fits
# its box in every cell, every text its control; at the base size only whole cells show; the
# preview opens beside the window or else clear of its grid and buttons; a WM_DPICHANGED (as
# from moving to another monitor) rescales it.
for dpi in 96 144 192; do
    new_case "dpi-$dpi"
    set_dpi "$dpi"
    sed_sxf "$dir/t846.dat"
    cp "$dir/t846.dat" "$dir/t846.dat.before"
    if start_tool; then
        fitting=$(probe fitting | sed -n 's/^fitting=//p')
        check "client at the fitting size" "$(sed -n 's/^client=//p' "$dir/info.txt")" "$fitting"
        check "whole table" "$(probe view | sed -n 's/^view=//p')" "1 1 16 16"
        IFS=, read -r wx wy ww wh <<<"$(probe place | sed -n 's/^window=//p')"
        case $dpi in
            96) [ "$ww" -le 1366 ] && [ "$wh" -le $((768 - 48)) ] || fail "window ${ww}x$wh does not fit 1366 x 768" ;;
            192) [ "$ww" -le 2560 ] && [ "$wh" -le $((1440 - 96)) ] || fail "window ${ww}x$wh does not fit 2560 x 1440" ;;
        esac
        check "cell 16,16" "$(cell_text 16 16 | cut -d' ' -f1)" 356
        check_fit "$dpi"
        check_cells "$dpi"
        import -window "$win" "$dir/shot.png"
        [ "$dpi" = 96 ] || cp "$dir/shot.png" "$root/build/window-$dpi.png"
        [ "$dpi" = 96 ] && cp "$dir/shot.png" "$root/build/window.png"
        # The preview: beside the window where there is room, else over the memo's side.
        click_control 1005
        for _ in $(seq 50); do probe beside >"$dir/beside.txt" 2>/dev/null && break; sleep 0.2; done
        sleep 0.5
        probe beside >"$dir/beside.txt" || fail "the preview did not open"
        check "preview on the work area" "$(sed -n 's/^on-work-area=//p' "$dir/beside.txt")" 1
        check "preview over the grid" "$(sed -n 's/^overlaps-grid=//p' "$dir/beside.txt")" 0
        check "preview over the buttons" "$(sed -n 's/^overlaps-buttons=//p' "$dir/beside.txt")" 0
        [ "$dpi" = 96 ] && check "preview beside the window" "$(sed -n 's/^overlaps-window=//p' "$dir/beside.txt")" 0
        pwin=$(xdotool search --onlyvisible --name '^プレビュー' | head -n1)
        [ -n "$pwin" ] && xdotool mousemove --window "$pwin" 100 100 click 1 sleep 0.3 key Escape
        sleep 0.5
        # The base size: scroll bars, and only whole cells.
        base="$(((677 * dpi + 48) / 96))x$(((439 * dpi + 48) / 96))"
        check "base size" "$(resize_client "${base%x*}" "${base#*x}")" "$base"
        check "no smaller than the base size" "$(resize_client 300 200)" "$base"
        key_point
        check_cells "$dpi"
        import -window "$win" "$dir/base.png"
        check_edges "$dir/base.png"
        resize_client "${fitting%x*}" "${fitting#*x}" >/dev/null
        key_point
        moved=$((dpi == 192 ? 96 : 192))
        read -r before_w before_h <<<"$(probe place | sed -n 's/^client=//p' | tr x ' ')"
        after=$(probe dpi "$moved" | sed -n 's/^client=//p')
        near "${after%x*}" $((before_w * moved / dpi)) && near "${after#*x}" $((before_h * moved / dpi)) ||
            fail "client $after after a move to $moved DPI, expected $((before_w * moved / dpi))x$((before_h * moved / dpi))"
        [ "$moved" -lt "$dpi" ] || { check_fit "$moved"; check_cells "$moved"; }
        key_point
        key Escape
        wait_exit
        cmp -s "$dir/t846.dat" "$dir/t846.dat.before" || fail "Escape changed the settings file"
    fi
    end_case
done
set_dpi 96

# --- Keys that never surprise, and a word for every problem ---
# "5 Enter 3 Enter" fills two cells downwards and the window stays; Shift+Enter goes up. Escape
# then asks; Escape and Enter (いいえ, the default) keep the window and both files; OK saves.
new_case enter-moves-down
if start_tool; then
    click_cell 1 1
    type_text 5
    key Return
    type_text 3
    key Return
    kill -0 "$pid" 2>/dev/null || fail "Enter in the grid closed the window"
    check "cells 0-0 and 1-0" "$(cell_text 1 1 | cut -d' ' -f1) $(cell_text 1 2 | cut -d' ' -f1)" "5 3"
    check "focus after Enter" "$(probe focus 1102 3000 | sed -n 's/^focus=//p')" 1102
    type_text 7
    key shift+Return                                 # into 2-0, then up to 1-0
    check "cell 2-0" "$(cell_text 1 3 | cut -d' ' -f1)" 7
    case $(ui_text 1108) in 1-0*) ;; *) fail "Shift+Enter: the current cell is not 1-0: $(ui_text 1108)" ;; esac
    key Escape
    answer_close_question Escape
    key Escape
    answer_close_question Return
    kill -0 "$pid" 2>/dev/null || fail "いいえ closed the window"
    files_untouched "いいえ"
    check "cell 0-0 kept" "$(cell_text 1 1 | cut -d' ' -f1)" 5
    key alt+y
    wait_exit
    v() { dat_line "$dir/t846.dat" "$(value_line 2 "$1")"; }
    check "saved 0-0 1-0 2-0" "$(v 0) $(v 16) $(v 32)" "5 3 7"
fi
end_case

# はい closes without a word written; so does the close box after its question.
new_case escape-yes
if start_tool; then
    click_cell 2 1
    type_text 9
    key Return
    key Escape
    if probe wait-box 10000 >/dev/null; then         # how the question looks
        qwin=$(xdotool search --onlyvisible --name '^確認$' 2>/dev/null | head -n1 || true)
        [ -n "$qwin" ] && import -window "$qwin" "$root/build/window-close-question.png"
    fi
    answer_close_question y                          # はい (&Y)
    wait_exit
    files_untouched "はい"
fi
end_case

# Looking at other tables and moving the window are no change: Escape closes at once.
new_case escape-unchanged
if start_tool; then
    click_tab 5
    click_tab 0
    xdotool windowmove "$win" 200 150
    sleep 0.5
    key Escape
    wait_exit
    files_untouched "Escape"
fi
end_case

# Without JWC_TEMP.TXT the window edits tables: the problem line says so beside the live count,
# and OK saves the tables and creates no transfer file.
new_case no-transfer-file
rm -f "$dir/JWC_TEMP.TXT"
if start_tool; then
    check "problem line" "$(ui_text 1109)" "JWC_TEMP.TXT がありません（変換表だけを保存します）"
    check "live count" "$(ui_text 1107)" "選択 0 要素・表② で変わる 0"
    import -window "$win" "$root/build/window-no-transfer-file.png"
    click_cell 1 1
    type_text 8
    key Return
    check "problem line after an edit" "$(ui_text 1109)" "JWC_TEMP.TXT がありません（変換表だけを保存します）"
    type_text 6                                      # still being typed when Alt+Y comes
    key alt+y
    wait_exit
    [ -e "$dir/JWC_TEMP.TXT" ] && fail "OK created a transfer file"
    check "saved values" "$(dat_line "$dir/t846.dat" "$(value_line 2 0)") $(dat_line "$dir/t846.dat" "$(value_line 2 16)")" "8 6"
fi
end_case

# An empty transfer file and one of other bytes (the program's own) are named; OK still writes
# what it wrote before: "hd" and what could be read.
for kind in empty random; do
    new_case "$kind-transfer-file"
    if [ "$kind" = empty ]; then
        : >"$dir/JWC_TEMP.TXT"
        said="JWC_TEMP.TXT が空です（図形はありません。変換表は保存します）"
    else
        head -c 4000 "$exe" >"$dir/JWC_TEMP.TXT"
        said="JWC_TEMP.TXT が「hq」で始まりません（読めた図形だけ書き戻します）"
    fi
    if start_tool; then
        check "problem line" "$(ui_text 1109)" "$said"
        key Return                                   # OK: the tab strip has the focus
        wait_exit
        check "output" "$(head -c 2 "$dir/JWC_TEMP.TXT")" hd
    fi
    end_case
done

# A pasted "abc" is stored as 0 and the status line says so; undone with the paste. With the
# table back as it was, Escape closes at once.
new_case pasted-abc
if start_tool; then
    printf 'abc\t5\r\n' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
    clip_pid=$!
    sleep 0.5
    click_cell 1 1
    key ctrl+v
    check "pasted" "$(cell_text 1 1 | cut -d' ' -f1) $(cell_text 2 1 | cut -d' ' -f1)" "0 5"
    check "note" "$(ui_text 1107)" "1 個のセルは線色にできない値のため 0 にしました"
    import -window "$win" "$root/build/window-rule-note.png"
    key ctrl+z
    check "undone" "$(cell_text 1 1 | cut -d' ' -f1) $(cell_text 2 1 | cut -d' ' -f1)" "1 2"
    case $(ui_text 1107) in 選択*) ;; *) fail "the note outlived its undo: $(ui_text 1107)" ;; esac
    key Escape
    wait_exit
    files_untouched "Escape after undo"
fi
kill "$clip_pid" 2>/dev/null || true
end_case

# A read-only settings file (the attribute set as a Windows user sets it): the problem line says
# so at start-up; OK writes the transfer file only, with no box, and leaves t846.dat byte for
# byte and read-only.
attrs() { wine attrib "Z:$1" 2>/dev/null | tr -d '\r' | sed 's/Z:.*//'; }   # "A    R     " ...
new_case dat-read-only
wine attrib +r "Z:$dir/t846.dat" >/dev/null 2>&1 || true
case $(attrs "$dir/t846.dat") in *R*) ;; *) fail "could not make t846.dat read-only" ;; esac
if start_tool; then
    case $(ui_text 1109) in
        *"t846.dat は読み取り専用です（変換表は保存されません）"*) ;;
        *) fail "problem line: $(ui_text 1109)" ;;
    esac
    key alt+y
    wait_exit                                        # a failure box would keep it open
    same_as_console "$work/t846.dat.in" --verbose
    cmp -s "$dir/JWC_TEMP.TXT" "$sample" && fail "transfer file was not written"
fi
cmp -s "$dir/t846.dat" "$work/t846.dat.in" || fail "the read-only settings file was written over"
case $(attrs "$dir/t846.dat") in *R*) ;; *) fail "t846.dat lost its read-only attribute" ;; esac
end_case

# The size comes back: resized to the fitting size from a kept base size, the grid shows all
# 256 cells; OK keeps the size in WINDOW=, and the next start has it; maximised likewise.
new_case window-size
{ cat "$work/t846.dat.in"; printf 'WINDOW=100 80 700 500 0\n'; } >"$dir/t846.dat"
if start_tool; then
    IFS=, read -r wx wy ww wh <<<"$(probe place | sed -n 's/^window=//p')"
    check "kept size" "$wx $wy $ww $wh" "100 80 700 500"
    view=$(probe view | sed -n 's/^view=//p')
    [ "$view" != "1 1 16 16" ] || fail "the whole table at 700 x 500"
    fitting=$(probe fitting | sed -n 's/^fitting=//p')
    check "resized" "$(resize_client "${fitting%x*}" "${fitting#*x}")" "$fitting"
    check "whole table" "$(probe view | sed -n 's/^view=//p')" "1 1 16 16"
    hidden=0
    for r in $(seq 1 16); do for c in $(seq 1 16); do
        probe cellrect "$c" "$r" >/dev/null || hidden=$((hidden + 1))
    done; done
    check "cells not in view" "$hidden" 0
    check "still whole" "$(probe view | sed -n 's/^view=//p')" "1 1 16 16"
    IFS=, read -r wx wy ww wh <<<"$(probe place | sed -n 's/^window=//p')"
    key_point
    key alt+y
    wait_exit
    check "WINDOW= line" "$(grep -a '^WINDOW=' "$dir/t846.dat" | tr -d '\r')" "WINDOW=$wx $wy $ww $wh 0"
    check "position lines" "$(dat_line "$dir/t846.dat" 1),$(dat_line "$dir/t846.dat" 2)" "$wx,$wy"
    cp "$sample" "$dir/JWC_TEMP.TXT"
    if start_tool; then
        check "size next start" "$(probe place | sed -n 's/^window=//p')" "$wx,$wy,$ww,$wh"
        check "whole table next start" "$(probe view | sed -n 's/^view=//p')" "1 1 16 16"
        probe maximise >/dev/null
        check "maximised" "$(probe place | sed -n 's/^maximised=//p')" 1
        # Without a window manager Wine leaves the X window as it was: the keys still go there.
        key alt+y
        wait_exit
        check "WINDOW= line when maximised" "$(grep -a '^WINDOW=' "$dir/t846.dat" | tr -d '\r')" "WINDOW=$wx $wy $ww $wh 1"
        cp "$sample" "$dir/JWC_TEMP.TXT"
        if start_tool; then
            check "maximised next start" "$(probe place | sed -n 's/^maximised=//p')" 1
            key Escape
            wait_exit
        fi
    fi
fi
end_case

# Help at hand: F1 shows the help with the version, Escape there closes it alone; the tooltips
# of the buttons and tabs; Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown and Ctrl+PageUp switch tables
# as a click does (the table left keeps its edit); the palette (F4) sets the range to the
# picked colour, one undo step.
new_case help-tabs-palette
if start_tool; then
    key F1
    for _ in $(seq 50); do [ "$(probe help | sed -n 's/^open=//p')" = 1 ] && break; sleep 0.2; done
    probe help >"$dir/help.txt" || fail "no help window"
    case $(sed -n 's/^first=//p' "$dir/help.txt") in
        "t846 バージョン 1.0.0"*) ;;
        *) fail "help's first line: $(sed -n 's/^first=//p' "$dir/help.txt")" ;;
    esac
    hwin=$(xdotool search --onlyvisible --name '^t846 の使い方' | head -n1)
    [ -n "$hwin" ] && xdotool mousemove --window "$hwin" 50 50 key Escape
    sleep 0.5
    check "help closed" "$(probe help | sed -n 's/^open=//p')" 0
    check "the tool after the help" "$(probe info | sed -n 's/^tabs=//p')" 20
    # Each button's tooltip names its key, each tab's shows its table's comment.
    probe tips >"$dir/tips.txt"
    tip() { sed -n "s/^tip=$1|//p" "$dir/tips.txt"; }
    check "OK's tooltip" "$(tip 1)" "表示中の表で線色を変換して閉じます（Alt+Y）"
    check "Cancel's tooltip" "$(tip 2)" "何も書き込まずに閉じます（Alt+N、Esc）"
    for id in 1005 1006 1003 1004; do
        case $(tip "$id") in *"（"*"）") ;; *) fail "tooltip of $id: $(tip "$id")" ;; esac
    done
    check "tab 1's tooltip" "$(tip tab0)" "表①：表1"
    check "tab 2's tooltip" "$(tip tab1)" "表②：壁・建具 (g+l)%9+1"
    check "tab 3's tooltip" "$(tip tab2)" "表③（コメントなし）"
    tab_now() { probe info | sed -n 's/^tab=//p'; }
    click_cell 1 1
    type_text 9
    key Return
    key ctrl+Tab
    check "Ctrl+Tab" "$(tab_now)" 2
    check "comment of table 3" "$(probe info | sed -n 's/^comment=//p')" ""
    key ctrl+shift+Tab ctrl+shift+Tab
    check "Ctrl+Shift+Tab" "$(tab_now)" 0
    check "comment of table 1" "$(probe info | sed -n 's/^comment=//p')" "表1"
    key ctrl+Next
    check "Ctrl+PageDown" "$(tab_now)" 1
    check "table 2 kept its edit" "$(cell_text 1 1 | cut -d' ' -f1)" 9
    key ctrl+Prior ctrl+Prior
    check "Ctrl+PageUp round" "$(tab_now)" 19
    key ctrl+Tab ctrl+Tab
    check "back on table 2" "$(tab_now)" 1
    click_cell 3 4
    key shift+Right shift+Down
    key F4
    key Right Right Down Return                      # 1 -> 3 -> 103
    check "palette" "$(cell_text 3 4 | cut -d' ' -f1) $(cell_text 4 5 | cut -d' ' -f1)" "103 103"
    key ctrl+z
    check "palette undone" "$(cell_text 3 4 | cut -d' ' -f1) $(cell_text 4 5 | cut -d' ' -f1)" \
        "$(( (2 + 3) % 9 + 1 )) $(( (3 + 4) % 9 + 1 ))"
    key F4
    key Escape                                       # leaves the palette alone
    kill -0 "$pid" 2>/dev/null || fail "Escape in the palette closed the window"
    # The grid answers once the palette has gone (once, on a loaded machine, not at once).
    for _ in $(seq 20); do left=$(cell_text 3 4 | cut -d' ' -f1); [ -n "$left" ] && break; sleep 0.1; done
    check "palette left" "$left" "$(( (2 + 3) % 9 + 1 ))"
    key alt+y
    wait_exit
    check "saved edit" "$(dat_line "$dir/t846.dat" "$(value_line 2 0)")" 9
fi
end_case

# Name rules: learnt from the drawing through the system menu, drawn in the rule cells' style
# and named in the cell's line; undone and redone; the table written and read back through the
# file dialogs into another tab; OK saves both tables' rules as RULE= lines.
new_case name-rules
part() { probe part "$1" "$2" "$3" | sed -n 's/^part=//p'; }
if start_tool; then
    click_tab 3                                      # table 4: empty
    click_cell 2 1                                   # group 0, layer 1: 一階平面 / 壁
    check "before" "$(part 2 1 1)" "0"
    probe syscommand 0x120 >/dev/null                # この図面から規則を作る
    sleep 0.5
    case $(ui_text 1107) in 規則を*件作りました*) ;; *) fail "no note of the rules made: $(ui_text 1107)" ;; esac
    case $(part 2 1 1) in "規則 "[1-9]*) ;; *) fail "no rule cell at 0-1: $(part 2 1 1)" ;; esac
    [ -n "$(part 2 1 3)" ] || fail "no swatch of the rule's colour at 0-1"
    check "an empty layer" "$(part 16 16 1)" "0"
    click_cell 2 1
    case $(ui_text 1108) in *"規則 一階平面/壁 → "[1-9]*) ;; *) fail "the cell's line: $(ui_text 1108)" ;; esac
    key ctrl+z
    check "undone" "$(part 2 1 1)" "0"
    case $(ui_text 1107) in 選択*) ;; *) fail "no live count after the undo: $(ui_text 1107)" ;; esac
    key ctrl+y
    case $(part 2 1 1) in "規則 "[1-9]*) ;; *) fail "not redone: $(part 2 1 1)" ;; esac
    probe syscommand 0x140 >/dev/null                # 表を書き出す…
    if probe wait-box 10000 >"$dir/box.txt"; then
        check "export dialog" "$(sed -n 's/^box=//p' "$dir/box.txt")" "表を書き出す"
        key ctrl+a
        type_text rules.tsv
        key Return
        probe wait-gone 10000 || fail "the export dialog stayed"
    else
        fail "no export dialog"
    fi
    for _ in $(seq 50); do [ "$(ui_text 1107)" = "表を書き出しました" ] && break; sleep 0.1; done
    check "table file" "$(head -n1 "$dir/rules.tsv" 2>/dev/null | tr -d '\r' | sed 's/^\xef\xbb\xbf//')" "t846 table"
    grep -q $'^rule\t一階平面\t壁\t' "$dir/rules.tsv" || fail "the file lacks the learnt rule"
    click_tab 4                                      # table 5: empty
    check "table 5" "$(part 2 1 1)" "0"
    probe syscommand 0x150 >/dev/null                # 表を読み込む…
    if probe wait-box 10000 >"$dir/box.txt"; then
        check "import dialog" "$(sed -n 's/^box=//p' "$dir/box.txt")" "表を読み込む"
        key ctrl+a
        type_text rules.tsv
        key Return
        probe wait-gone 10000 || fail "the import dialog stayed"
    else
        fail "no import dialog"
    fi
    for _ in $(seq 50); do case $(ui_text 1107) in 表を読み込みました*) break ;; esac; sleep 0.1; done
    case $(ui_text 1107) in 表を読み込みました*) ;; *) fail "no note of the read: $(ui_text 1107)" ;; esac
    case $(part 2 1 1) in "規則 "[1-9]*) ;; *) fail "no rule cell after the import: $(part 2 1 1)" ;; esac
    import -window "$win" "$root/build/window-rules.png"
    # The pane: the imported rules with their counts; then, following the tab, a rule added
    # for the current cell's layer and its colour typed in place.
    probe syscommand 0x160 >/dev/null                # 名前の規則…
    for _ in $(seq 50); do [ "$(probe rules | sed -n 's/^open=//p')" = 1 ] && break; sleep 0.1; done
    check "pane" "$(probe rules | sed -n 's/^caption=//p')" "名前の規則 － 表⑤"
    check "rules imported" "$(probe rules | sed -n 's/^rules=//p')" "$(grep -c '^rule' "$dir/rules.tsv")"
    check "its counts" "$(probe rules-field 1 3 | sed -n 's/^text=//p')" 14     # 一階平面 / 壁
    sleep 0.5
    import -window root "$dir/screen.png"
    IFS=, read -r px py pw ph <<<"$(probe place | sed -n "s/^window=//p")"
    convert "$dir/screen.png" -crop "$((pw + 620))x$((ph))+${px}+${py}" +repage "$root/build/rules-pane.png" 2>/dev/null || true
    click_tab 5                                      # table 6: empty
    click_cell 2 1                                   # 一階平面 / 壁: 14 lines of colour 1
    before=$(ui_text 1107)
    check "pane follows" "$(probe rules | sed -n 's/^caption=//p')" "名前の規則 － 表⑥"
    check "no rules" "$(probe rules | sed -n 's/^rules=//p')" 0
    probe rules-click 11 >/dev/null                  # 追加
    check "rules listed" "$(probe rules | sed -n 's/^rules=//p')" 1
    check "group pattern" "$(probe rules-field 0 0 | sed -n 's/^text=//p')" "一階平面"
    check "layer pattern" "$(probe rules-field 0 1 | sed -n 's/^text=//p')" "壁"
    check "colour" "$(probe rules-field 0 2 | sed -n 's/^text=//p')" "1"
    check "entities decided" "$(probe rules-field 0 3 | sed -n 's/^text=//p')" "14"
    check "rule cell" "$(part 2 1 1)" "規則 1"
    IFS=, read -r fx fy <<<"$(probe rules-field 0 2 | sed -n 's/^screen=//p')"
    xdotool mousemove "$fx" "$fy" click --repeat 2 --delay 80 1
    sleep 0.5
    xdotool mousemove "$fx" "$fy" key --delay 80 ctrl+a
    xdotool mousemove "$fx" "$fy" type --delay 80 5
    xdotool mousemove "$fx" "$fy" key --delay 80 Return
    sleep 0.5
    check "colour typed" "$(probe rules-field 0 2 | sed -n 's/^text=//p')" "5"
    check "rule cell's colour" "$(part 2 1 3)" "5"
    [ "$(ui_text 1107)" != "$before" ] || fail "the live count did not change: $before"
    case $(ui_text 1107) in 選択*"で変わる 14") ;; *) fail "the live count: $(ui_text 1107)" ;; esac
    xdotool mousemove "$fx" "$fy" key --delay 80 Escape       # closes the pane
    for _ in $(seq 50); do [ "$(probe rules | sed -n 's/^open=//p')" = 1 ] || break; sleep 0.1; done
    check "pane closed" "$(probe rules | sed -n "s/^open=//p")" 0
    key alt+y
    wait_exit
    tr -d '\r' <"$dir/t846.dat" | grep -q $'^RULE=4\t一階平面\t壁\t' || fail "table 4's rules not saved"
    tr -d '\r' <"$dir/t846.dat" | grep -q $'^RULE=5\t一階平面\t壁\t' || fail "table 5's rules not saved"
    tr -d '\r' <"$dir/t846.dat" | grep -q $'^RULE=6\t一階平面\t壁\t5$' || fail "table 6's rule not saved"
fi
end_case

# High contrast: a high-contrast colour scheme in the registry, and the high-contrast path
# (Wine cannot switch the setting on: the variable T846_TEST_HIGH_CONTRAST=1 stands in): the
# window, its panels and the grid take the system's colours, the swatches keep theirs.
new_case high-contrast
printf '%s\r\n' 'REGEDIT4' '' '[HKEY_CURRENT_USER\Control Panel\Colors]' \
    '"Window"="0 0 0"' '"WindowText"="255 255 255"' '"ButtonFace"="0 0 0"' '"ButtonText"="255 255 255"' \
    '"Hilight"="26 235 255"' '"HilightText"="0 0 0"' '"GrayText"="63 242 63"' '"HotTrackingColor"="255 255 0"' \
    '"ButtonShadow"="255 255 255"' '"ButtonHilight"="255 255 255"' '"WindowFrame"="255 255 255"' >"$work/hc.reg"
printf '%s\r\n' 'REGEDIT4' '' '[HKEY_CURRENT_USER\Control Panel\Colors]' \
    '"Window"="255 255 255"' '"WindowText"="0 0 0"' '"ButtonFace"="240 240 240"' '"ButtonText"="0 0 0"' \
    '"Hilight"="0 120 215"' '"HilightText"="255 255 255"' '"GrayText"="109 109 109"' '"HotTrackingColor"="0 102 204"' \
    '"ButtonShadow"="160 160 160"' '"ButtonHilight"="255 255 255"' '"WindowFrame"="100 100 100"' >"$work/normal.reg"
# A new server for the new colours: a prefix's first server keeps the colours it started with.
wine regedit /S "$work/hc.reg" >/dev/null 2>&1 || true
wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true
export T846_TEST_HIGH_CONTRAST=1
if start_tool; then
    click_cell 2 1
    key shift+Right
    sleep 0.5
    import -window "$win" "$root/build/window-high-contrast.png"
    check "window background" "$(pixel "$root/build/window-high-contrast.png" 3 $((ky + 40)))" "0,0,0"
    IFS=, read -r mx my mw mh <<<"$(probe rect 1103 | sed -n 's/^rect=//p')"
    check "memo background" "$(pixel "$root/build/window-high-contrast.png" $((mx + mw - 8)) $((my + mh - 8)))" "0,0,0"
    key Escape
    wait_exit
fi
unset T846_TEST_HIGH_CONTRAST
wine regedit /S "$work/normal.reg" >/dev/null 2>&1 || true
wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true
end_case

echo "window: $passed passed, $failed failed"
[ "$failed" = 0 ]
