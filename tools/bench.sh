#!/usr/bin/env bash
# Builds Korvan-Memo and its benchmarks in release mode (build-bench/) and
# prints the program's costs side by side with the floor that a minimal Qt
# program or libjpeg alone sets: start-up, new game, a click, sitting still,
# memory, and growth over a thousand games. Every figure is the median of
# several runs with their minimum and maximum. Nothing here fails on a slow
# figure: the verdicts are printed, not enforced.
#
# Knobs (environment): KORVAN_BENCH_RUNS (start-up runs, 7),
# KORVAN_BENCH_REPS (Google Benchmark repetitions, 7), KORVAN_BENCH_IDLE_RUNS
# (10-second idle runs, 3), KORVAN_BENCH_IDLE_SECONDS (10),
# KORVAN_BENCH_MEM_RUNS (3), KORVAN_BENCH_GAMES (1000).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

runs=${KORVAN_BENCH_RUNS:-7}
reps=${KORVAN_BENCH_REPS:-7}
idle_runs=${KORVAN_BENCH_IDLE_RUNS:-3}
idle_seconds=${KORVAN_BENCH_IDLE_SECONDS:-10}
mem_runs=${KORVAN_BENCH_MEM_RUNS:-3}
games=${KORVAN_BENCH_GAMES:-1000}

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libjpeg62-turbo-dev libsndfile1-dev libasound2-dev
  libbenchmark-dev libx11-dev libxtst-dev xvfb fonts-open-sans
  dbus at-spi2-core python3-pyatspi x11-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

build=$here/build-bench
echo "Building in $build (Release) ..." >&2
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVAN_BUILD_BENCH=ON -DKORVAN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target korvan-memo korvan_floor korvan_xprobe korvan_bench korvan_gameprobe >/dev/null

program=$build/app/korvan-memo
floor=$build/bench/korvan_floor
xprobe=$build/bench/korvan_xprobe
gbench=$build/bench/korvan_bench
gprobe=$build/bench/korvan_gameprobe

work=$(mktemp -d /tmp/korvan-bench.XXXXXX)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# An X server of our own; it picks a free display number and tells it.
: >"$work/display"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp -noreset 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

# "median min max" of the numbers on stdin.
stats() {
  sort -g | awk '{ a[NR] = $1 } END {
    if (NR == 0) { print "nan nan nan"; exit }
    m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
    printf "%s %s %s\n", m, a[1], a[NR] }'
}
# The value of "name value" in a probe's output.
field() { awk -v k="$1" '$1 == k { print $2 }'; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# ---- 1. Start-up ------------------------------------------------------------
echo "1/6 start-up ($runs runs each) ..." >&2
"$xprobe" map -- "$program" >/dev/null  # warm the caches once for both
"$xprobe" map -- "$floor" >/dev/null
: >"$work/start.program"; : >"$work/start.floor"
for _ in $(seq "$runs"); do
  "$xprobe" map -- "$program" >>"$work/start.program"
  "$xprobe" map -- "$floor" >>"$work/start.floor"
done

# ---- 2. and 3. New game, click, idle tick (Google Benchmark, offscreen) -----
echo "2/6 new game, click, tick ($reps repetitions) ..." >&2
QT_QPA_PLATFORM=offscreen "$gbench" --benchmark_repetitions="$reps" 2>"$work/gbench.err" >"$work/gbench.out" || {
  cat "$work/gbench.err" >&2; exit 1; }
# "median min max" of a Google Benchmark by its name's prefix.
gb() { awk -v k="$1" 'index($1, k) == 1 && $2 != "ERROR" { print $2, $3, $4; exit }' "$work/gbench.out"; }

# ---- 4. Sitting still -------------------------------------------------------
echo "3/6 sitting still ($idle_runs x ${idle_seconds}s each) ..." >&2
: >"$work/idle.program"; : >"$work/idle.floor"
for _ in $(seq "$idle_runs"); do
  "$xprobe" idle --game --seconds "$idle_seconds" -- "$program" >>"$work/idle.program"
  "$xprobe" idle --seconds "$idle_seconds" -- "$floor" --timer >>"$work/idle.floor"
done
# The same game sitting still while a screen reader listens: an
# accessibility bus of its own in a session bus of its own, and a listener
# that hears every event, as a screen reader does.
reader_idle() {
  dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 & launcher=$!
    for _ in $(seq 400); do xprop -root AT_SPI_BUS 2>/dev/null | grep -q unix: && break; sleep 0.05; done
    /usr/bin/python3 "$1" >"$5" 2>/dev/null & listener=$!
    for _ in $(seq 400); do grep -q reader_ready "$5" && break; sleep 0.05; done
    "$2" idle --game --seconds "$3" -- "$4"
    kill -TERM "$listener"; wait "$listener"; grep reader_events "$5"
    kill "$launcher" 2>/dev/null; wait "$launcher" 2>/dev/null' \
    _ "$here/bench/reader-listener.py" "$xprobe" "$idle_seconds" "$program" "$work/listener.out" 2>/dev/null
}
: >"$work/idle.reader"
if [ -x /usr/libexec/at-spi-bus-launcher ] && /usr/bin/python3 -c "import pyatspi" 2>/dev/null; then
  for _ in $(seq "$idle_runs"); do reader_idle >>"$work/idle.reader"; done
fi
QT_QPA_PLATFORM=offscreen "$gprobe" paints 2>/dev/null >"$work/paints"

# ---- 5. Memory --------------------------------------------------------------
echo "4/6 memory ($mem_runs runs each) ..." >&2
: >"$work/mem.program"; : >"$work/mem.floor"; : >"$work/mem.start"
for _ in $(seq "$mem_runs"); do
  "$gprobe" memory 2>/dev/null | field memory_hwm_kb >>"$work/mem.program"
  "$xprobe" map --hwm-after 1000 -- "$floor" | field hwm_kb >>"$work/mem.floor"
  "$xprobe" map --hwm-after 1000 -- "$program" | field hwm_kb >>"$work/mem.start"
done

# ---- 6. Growth --------------------------------------------------------------
echo "5/6 growth ($games hard games) ..." >&2
QT_QPA_PLATFORM=offscreen "$gprobe" growth "$games" 2>/dev/null >"$work/growth"
gr() { awk -v k="$1" '$1 == k { print $2, $3, $4 }' "$work/growth"; }

load_after=$(cut -d' ' -f1-3 /proc/loadavg)
echo "6/6 table" >&2

# ---- The table --------------------------------------------------------------
# Figures as "median [min-max]"; the ratio is of the medians.
fmt() { awk -v s="$2" '{ printf "%.*f [%.*f-%.*f]", s, $1, s, $2, s, $3 }' <<<"$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 == 0) print "-"; else printf "%.2f", a / b }'; }
# verdict VALUE OP LIMIT, OP one of le, lt.
verdict() {
  awk -v r="$1" -v op="$2" -v t="$3" 'BEGIN {
    if (r == "-" || r == "") { print "-"; exit }
    ok = (op == "lt") ? (r + 0 < t + 0) : (r + 0 <= t + 0)
    print ok ? "met" : "MISSED" }'
}
# Growth: the last games against the first; within 20 % counts as flat.
flat() { awk -v r="$1" 'BEGIN { if (r == "-" || r == "") print "-"; else print (r + 0 <= 1.2) ? "flat" : "GROWS" }'; }
row() { printf "%-34s %-26s %-26s %-6s %-9s %s\n" "$@"; }
col() { awk '{ print $1 }' <<<"$1"; }

s_prog=$(field map_ms <"$work/start.program" | stats); s_floor=$(field map_ms <"$work/start.floor" | stats)
c_prog=$(field map_cpu_ms <"$work/start.program" | stats); c_floor=$(field map_cpu_ms <"$work/start.floor" | stats)
ng_e=$(gb BM_NewGame/0/); ng_h=$(gb BM_NewGame/1/)
fl_e=$(gb BM_NewGame/0/manual_time:floor_ms); fl_h=$(gb BM_NewGame/1/manual_time:floor_ms)
dc_e=$(gb BM_NewGame/0/manual_time:decoder_ms); dc_h=$(gb BM_NewGame/1/manual_time:decoder_ms)
ngc_e=$(gb BM_NewGame/0/manual_time:cpu_ms); ngc_h=$(gb BM_NewGame/1/manual_time:cpu_ms)
flc_e=$(gb BM_NewGame/0/manual_time:floor_cpu_ms); flc_h=$(gb BM_NewGame/1/manual_time:floor_cpu_ms)
ck_ep=$(gb BM_CardClick/0/); ck_ew=$(gb BM_CardClick/0/iterations:40/manual_time:handler_ms)
ck_hp=$(gb BM_CardClick/1/); ck_hw=$(gb BM_CardClick/1/iterations:40/manual_time:handler_ms)
tk_e=$(gb BM_IdleTick/0); tk_h=$(gb BM_IdleTick/1)
us() { awk '{ printf "%.4f %.4f %.4f", $1 * 1000, $2 * 1000, $3 * 1000 }' <<<"$1"; }
pct() { field "$1" <"$2" | awk -v s="$idle_seconds" '{ print $1 / (s * 1000) * 100 }' | stats; }
cpu_prog=$(pct cpu_ms "$work/idle.program"); cpu_floor=$(pct cpu_ms "$work/idle.floor")
sch_prog=$(pct sched_ms "$work/idle.program"); sch_floor=$(pct sched_ms "$work/idle.floor")
cpu_reader=$(pct cpu_ms "$work/idle.reader")
mb() { awk '{ print $1 / 1024 }' | stats; }
m_prog=$(mb <"$work/mem.program"); m_floor=$(mb <"$work/mem.floor"); m_start=$(mb <"$work/mem.start")

echo
echo "Korvan-Memo benchmarks  $(date -u '+%Y-%m-%d %H:%M UTC')  commit $(git rev-parse --short HEAD 2>/dev/null || echo '?')"
echo "machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo); load average before $load_before, after $load_after"
echo "build: Release, $(g++ -dumpfullversion 2>/dev/null | sed 's/^/g++ /'), Qt $(pkg-config --modversion Qt6Widgets 2>/dev/null || echo 6)"
echo "runs: start-up $runs, benchmark repetitions $reps, idle $idle_runs x ${idle_seconds}s, memory $mem_runs, growth $games games"
echo
row "figure" "program med [min-max]" "floor med [min-max]" "ratio" "target" "verdict"
row "----------------------------------" "--------------------------" "--------------------------" "------" "---------" "-------"
r=$(ratio "$(col "$s_prog")" "$(col "$s_floor")")
row "1 start-up to window mapped, ms" "$(fmt "$s_prog" 1)" "$(fmt "$s_floor" 1)" "$r" "<= 1.05" "$(verdict "$r" le 1.05)"
r=$(ratio "$(col "$c_prog")" "$(col "$c_floor")")
row "  CPU used up to the map, ms" "$(fmt "$c_prog" 1)" "$(fmt "$c_floor" 1)" "$r" "(<= 1.15)" "$(verdict "$r" le 1.15)"
r=$(ratio "$(col "$ng_e")" "$(col "$fl_e")")
row "2 NewGame easy (16 cards), ms" "$(fmt "$ng_e" 2)" "$(fmt "$fl_e" 2)" "$r" "-" "-"
r=$(ratio "$(col "$ng_h")" "$(col "$fl_h")")
row "2 NewGame hard (36 cards), ms" "$(fmt "$ng_h" 2)" "$(fmt "$fl_h" 2)" "$r" "<= 1.3" "$(verdict "$r" le 1.3)"
r=$(ratio "$(col "$ngc_e")" "$(col "$flc_e")")
row "  same, process CPU, easy, ms" "$(fmt "$ngc_e" 2)" "$(fmt "$flc_e" 2)" "$r" "-" "-"
r=$(ratio "$(col "$ngc_h")" "$(col "$flc_h")")
row "  same, process CPU, hard, ms" "$(fmt "$ngc_h" 2)" "$(fmt "$flc_h" 2)" "$r" "(<= 1.3)" "$(verdict "$r" le 1.3)"
r=$(ratio "$(col "$dc_e")" "$(col "$fl_e")")
row "  program's decoder only, easy, ms" "$(fmt "$dc_e" 2)" "$(fmt "$fl_e" 2)" "$r" "-" "-"
r=$(ratio "$(col "$dc_h")" "$(col "$fl_h")")
row "  program's decoder only, hard, ms" "$(fmt "$dc_h" 2)" "$(fmt "$fl_h" 2)" "$r" "-" "-"
row "3 click to face painted, easy, ms" "$(fmt "$ck_ep" 3)" "" "" "< 16" "$(verdict "$(col "$ck_ep")" lt 16)"
row "3 click to face painted, hard, ms" "$(fmt "$ck_hp" 3)" "" "" "< 16" "$(verdict "$(col "$ck_hp")" lt 16)"
row "  click, whole handler, easy, ms" "$(fmt "$ck_ew" 3)" "" "" "-" "-"
row "  click, whole handler, hard, ms" "$(fmt "$ck_hw" 3)" "" "" "-" "-"
row "3 idle TimerTick, easy, us" "$(fmt "$(us "$tk_e")" 4)" "" "" "-" "-"
row "3 idle TimerTick, hard, us" "$(fmt "$(us "$tk_h")" 4)" "" "" "-" "-"
r=$(ratio "$(col "$cpu_prog")" "$(col "$cpu_floor")")
row "4 CPU sitting still (stat), % core" "$(fmt "$cpu_prog" 2)" "$(fmt "$cpu_floor" 2)" "$r" "<= 1.5" "$(verdict "$r" le 1.5)"
r=$(ratio "$(col "$sch_prog")" "$(col "$sch_floor")")
row "  same by schedstat, % core" "$(fmt "$sch_prog" 3)" "$(fmt "$sch_floor" 3)" "$r" "(<= 1.5)" "$(verdict "$r" le 1.5)"
if [ -s "$work/idle.reader" ]; then
  r=$(ratio "$(col "$cpu_reader")" "$(col "$cpu_prog")")
  row "  same, screen reader listening" "$(fmt "$cpu_reader" 2)" "against the program alone" "$r" "-" "-"
else
  row "  same, screen reader listening" "not measured: no at-spi2-core or python3-pyatspi" "" "" "-" "-"
fi
label=$(field paints_seconds_label <"$work/paints"); others=$(field paints_others <"$work/paints")
outside=$(field paints_outside_label_px <"$work/paints"); pticks=$(field paints_ticks <"$work/paints")
# Met when the seconds label is painted once a second and nothing is painted
# outside its rectangle (the label is transparent, so the widgets beneath it
# are painted within it too).
pv=MISSED
[ "$label" = 3 ] && [ "$outside" = 0 ] && pv=met
row "4 paints, 3 s of ticks, events" "label $label, others $others" "outside label ${outside}px" "" "label 3" "$pv"
r=$(ratio "$(col "$m_prog")" "$(col "$m_floor")")
row "5 VmHWM, hard game played out, MB" "$(fmt "$m_prog" 1)" "$(fmt "$m_floor" 1)" "$r" "<= 1.3" "$(verdict "$r" le 1.3)"
r=$(ratio "$(col "$m_start")" "$(col "$m_floor")")
row "  VmHWM, start window only, MB" "$(fmt "$m_start" 1)" "$(fmt "$m_floor" 1)" "$r" "<= 1.05" "$(verdict "$r" le 1.05)"
g1=$(gr growth_newgame_first_ms); gN=$(gr growth_newgame_last_ms)
row "6 NewGame hard, games 1-10, ms" "$(fmt "$g1" 2)" "" "" "" ""
row "6 NewGame hard, last 10 games, ms" "$(fmt "$gN" 2)" "" "$(ratio "$(col "$gN")" "$(col "$g1")")" "" ""
g1=$(gr growth_newgame_first_cpu_ms); gN=$(gr growth_newgame_last_cpu_ms)
r=$(ratio "$(col "$gN")" "$(col "$g1")")
row "  same, process CPU, games 1-10" "$(fmt "$g1" 2)" "" "" "" ""
row "  same, process CPU, last 10 games" "$(fmt "$gN" 2)" "" "$r" "<= 1.2" "$(flat "$r")"
t1=$(gr growth_tick_first_us); tN=$(gr growth_tick_last_us)
r=$(ratio "$(col "$tN")" "$(col "$t1")")
row "6 idle tick, games 1-10, us" "$(fmt "$t1" 4)" "" "" "" ""
row "6 idle tick, last 10 games, us" "$(fmt "$tN" 4)" "" "$r" "<= 1.2" "$(flat "$r")"
row "6 VmRSS after game 1 / last, MB" \
  "$(awk '{ printf "%.1f", $1 / 1024 }' <<<"$(gr growth_rss_game1_kb)") / $(awk '{ printf "%.1f", $1 / 1024 }' <<<"$(gr growth_rss_gameN_kb)")" \
  "" "" "" ""
echo
echo "Paints during 3 s of ticks with one card open (widget events pixels):"
awk '$1 == "paint" { printf "  %-16s %3d events %8d px\n", $2, $3, $4 }' "$work/paints"
echo "Growth: $(field growth_games_played <"$work/growth") games played to their end in $(field growth_wall_s <"$work/growth") s;" \
  "VmRSS by game: $(awk '$1 == "growth_rss_at" { printf "%s: %.1f MB  ", $2, $3 / 1024 }' "$work/growth")"
echo "Idle game: pixels the card click changed, per run: $(field card_changed_px <"$work/idle.program" | tr '\n' ' ')"
[ -s "$work/idle.reader" ] && echo "Idle game with a screen reader listening: events it heard per run, the start and the card click included: $(field reader_events <"$work/idle.reader" | tr '\n' ' ')"
if grep -q " ERROR " "$work/gbench.out"; then
  echo "Benchmarks that stopped with an error:"
  grep " ERROR " "$work/gbench.out" | sed 's/^/  /'
fi
