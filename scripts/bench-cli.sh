#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program and the command line benchmark (Release, in build-bench),
# then measures in one run:
#   - a batch of 1,000 default pictures cut to the lettering, written as PNG,
#     in pictures per second;
#   - a 60-frame 1280x720 animation (trail 0 to 100, slope 0 to 45) exported
#     as WebP and as GIF, in seconds;
#   - where the time goes: drawing, encoding and writing, separately;
#   - the same 60 frames (trail 0 to 100) as each video format, WebM, MOV,
#     APNG (on a transparent background) and MP4 (on white), in seconds and
#     frames per second against 30 fps, against numbered PNG, and the drawing
#     (the frames on white as numbered BMP into /dev/shm) beside them, the
#     rest being the encoder's; with
#     VIDEO_ONLY=1 this case alone runs;
#   - one small picture (rovedaru render --picture 400x120 --trail 10) as a
#     whole process, start and exit included, in milliseconds: SMALL_RUNS runs
#     (50 unless set). With BASELINE=PROGRAM another build of the program runs
#     the same command in turn with this one, and the ratio of their medians
#     is reported. Where ImageMagick is installed, it draws the same stacked
#     text in turn with both (twelve copies of the text, each a pixel further
#     on and lighter, the face last, one convert command), and the ratio of
#     its median to the program's is reported too.
#   - a batch of 181 size-200 pictures at slopes -90 to 90 on 4 cores
#     (taskset -c 0-3), written to the disk: its peak resident memory and
#     seconds, against 400 MB at most, and the same for BASELINE when given;
#     with BOUNDS_ONLY=1 this case alone runs.
# The program is timed end to end, best and median of RUNS runs (3 unless
# set), writing into a folder on the disk under build-bench, and once more
# into /dev/shm, where nothing is flushed to a disk. It reports figures; it
# fails only when something could not be built or run.
# JOBS=N builds with N jobs (all cores unless set).
#   [BASELINE=PROGRAM] [VIDEO_ONLY=1] [BOUNDS_ONLY=1] [JOBS=N] scripts/bench-cli.sh [benchmark options for rovedaru_cli_bench]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DROVEDARU_BENCH=ON -DROVEDARU_TESTS=OFF >/dev/null
cmake --build build-bench --target rovedaru rovedaru_cli_bench -j"${JOBS:-$(nproc)}"

export QT_QPA_PLATFORM=offscreen
program=$PWD/build-bench/src/app/rovedaru
step_bench=$PWD/build-bench/bench/rovedaru_cli_bench
runs=${RUNS:-3}
small_runs=${SMALL_RUNS:-50}
baseline=${BASELINE:+$(realpath "$BASELINE")}
pictures=1000
frames=60
picture_target=200  # pictures per second, at least
export_target=5     # seconds per animation, at most

work=$PWD/build-bench/cli-bench
mkdir -p "$work"
shm=$(mktemp -d /dev/shm/rovedaru-cli-bench.XXXXXX)
trap 'rm -rf "$shm"' EXIT
disk_type=$(df --output=fstype "$work" | tail -n 1)
if [ "$disk_type" = tmpfs ]; then
    echo "note: $work is on tmpfs, so the disk figures include no flush to a disk" >&2
fi

times=$work/times.txt
: >"$times"

# timed LABEL FOLDER COMMAND...: runs COMMAND with FOLDER fresh and empty,
# after a sync so that earlier writes are not flushed during it, and adds
# "LABEL WALL USER SYS" (seconds) to the times.
timed() {
    local label=$1 folder=$2 t
    shift 2
    rm -rf "$folder"
    mkdir -p "$folder"
    sync
    if ! t=$( { TIMEFORMAT='%R %U %S'; time "$@" >/dev/null 2>"$work/stderr.txt"; } 2>&1 ); then
        echo "failed: $*" >&2
        cat "$work/stderr.txt" >&2
        exit 1
    fi
    echo "$label $t" >>"$times"
}

# The batch file for pictures written into FOLDER, one line each.
batch_for() {
    local folder=$1 i
    for ((i = 1; i <= pictures; i++)); do echo "-o $folder/$i.png"; done
}
batch_for "$work/batch" >"$work/batch-disk.txt"
batch_for "$shm/batch" >"$work/batch-shm.txt"

animate() {
    "$program" animate --picture 1280x720 --trail 0 --slope 0 --to --trail 100 --slope 45 \
        --frames "$frames" -o "$1"
}

# ---- video -------------------------------------------------------------------

# stat LABEL FIELD: "best median" of that field over the label's runs.
stat_of() {
    awk -v label="$1" -v field="$2" '$1 == label { v[n++] = $field }
        END {
            if (n == 0) { print "0 0"; exit }
            for (i = 0; i < n; i++) for (j = i + 1; j < n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
            m = n % 2 ? v[int(n / 2)] : (v[n / 2 - 1] + v[n / 2]) / 2
            print v[0], m
        }' "$times"
}

# video_case LABEL OUTPUT [OPTIONS...]: the 60 frames, best of the runs.
video_case() {
    local label=$1 output=$2 r
    shift 2
    for ((r = 1; r <= runs; r++)); do
        timed "$label" "$(dirname "$output")" "$program" animate --picture 1280x720 "$@" \
            --trail 0 --slope 0 --to --trail 100 --slope 45 --frames "$frames" -o "$output"
    done
}
video_bench() {
    local clear=(--background transparent)
    echo "Timing the videos: $runs runs each, written into /dev/shm..."
    video_case draw_white "$shm/draw-white/%03d.bmp"
    video_case png_clear "$shm/png-clear/%03d.png" "${clear[@]}"
    video_case webm "$shm/webm/anim.webm" "${clear[@]}"
    video_case mov "$shm/mov/anim.mov" "${clear[@]}"
    video_case apng "$shm/apng/anim.apng" "${clear[@]}"
    video_case mp4 "$shm/mp4/anim.mp4"
    local label best draw bytes
    printf "\n==== Video: 60 frames of 1280x720, trail 0 to 100 (%d cores; best of %d) ====\n" \
        "$(nproc)" "$runs"
    printf "%-26s %8s %8s %9s %10s %10s %10s\n" "" "seconds" "fps" "x 30 fps" "draw s" \
        "encode s" "KiB"
    for label in draw_white png_clear webm mov apng mp4; do
        read -r best _ < <(stat_of "$label" 2)
        # No transparent picture costs as little to encode as a BMP: the
        # opaque frames' drawing stands for both.
        read -r draw _ < <(stat_of draw_white 2)
        bytes=$(find "$shm/${label/_/-}" -type f -printf '%s\n' 2>/dev/null | awk '{ s += $1 } END { print s + 0 }')
        awk -v l="$label" -v b="$best" -v d="$draw" -v f="$frames" -v k="$bytes" 'BEGIN {
            names["draw_white"] = "numbered BMP, on white"
            names["png_clear"] = "numbered PNG, transparent"; names["webm"] = "WebM VP9 + alpha"
            names["mov"] = "MOV ProRes 4444 + alpha"; names["apng"] = "APNG"; names["mp4"] = "MP4 H.264, on white"
            enc = (l ~ /^draw/) ? 0 : b - d
            printf "%-26s %8.2f %8.1f %9.2f %10.2f %10.2f %10d\n", names[l], b, f / b, f / b / 30, d, enc, k / 1024
        }'
    done
    printf "    draw: the frames on white as numbered BMP into /dev/shm, which cost little to encode;\n"
    printf "    encode: the rest of each wall time (PNG included), beyond what the two drawing threads\n"
    printf "    hide; x 30 fps above 1 is faster than real time\n"
}
# ---- a batch within bounds ---------------------------------------------------

# bounds_case LABEL PROGRAM: the 181 pictures once, adding "LABEL SECONDS KB"
# to the times (wall time and peak resident memory from /usr/bin/time).
bounds_case() {
    local label=$1 folder=$work/bounds slope
    rm -rf "$folder"
    mkdir -p "$folder"
    for ((slope = -90; slope <= 90; slope++)); do
        echo "--size 200 --slope $slope -o $folder/$slope.png"
    done >"$work/batch-bounds.txt"
    sync
    if ! /usr/bin/time -f '%e %M' -o "$work/bounds-time.txt" taskset -c 0-3 "$2" render \
        --batch "$work/batch-bounds.txt" >/dev/null 2>"$work/stderr.txt"; then
        echo "failed: $2 render --batch $work/batch-bounds.txt" >&2
        cat "$work/stderr.txt" >&2
        exit 1
    fi
    echo "$label $(tail -n 1 "$work/bounds-time.txt")" >>"$times"
    rm -rf "$folder"
}
bounds_bench() {
    local r label best peak
    echo "Timing a batch of 181 size-200 pictures on 4 cores: $runs runs${baseline:+, in turn with $baseline}..."
    for ((r = 1; r <= runs; r++)); do
        bounds_case bounds "$program"
        [ -z "$baseline" ] || bounds_case bounds_baseline "$baseline"
    done
    printf "\n==== Batch of 181 size-200 pictures, slopes -90..90, taskset -c 0-3 (best of %d) ====\n" "$runs"
    printf "%-12s %10s %14s %10s\n" "" "seconds" "peak MB" "target"
    for label in bounds ${baseline:+bounds_baseline}; do
        read -r best _ < <(stat_of "$label" 2)
        read -r peak _ < <(stat_of "$label" 3)
        awk -v l="$label" -v s="$best" -v k="$peak" 'BEGIN {
            printf "%-12s %10.2f %14.0f %10s\n", (l == "bounds" ? "program" : "baseline"), s, k / 1024, "<=400 MB"
        }'
    done
}
if [ "${BOUNDS_ONLY:-}" = 1 ]; then
    bounds_bench
    exit 0
fi

if [ "${VIDEO_ONLY:-}" = 1 ]; then
    video_bench
    exit 0
fi

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "Timing the program: $runs runs each on the disk ($disk_type), one in /dev/shm..."
for ((r = 1; r <= runs; r++)); do
    timed batch_disk "$work/batch" "$program" render --batch "$work/batch-disk.txt"
    written=$(find "$work/batch" -name '*.png' | wc -l)
    if [ "$written" -ne "$pictures" ]; then
        echo "the batch wrote $written pictures of $pictures" >&2
        exit 1
    fi
    timed webp_disk "$work/webp" animate "$work/webp/anim.webp"
    timed gif_disk "$work/gif" animate "$work/gif/anim.gif"
done
timed batch_shm "$shm/batch" "$program" render --batch "$work/batch-shm.txt"
timed webp_shm "$shm/webp" animate "$shm/webp/anim.webp"
timed gif_shm "$shm/gif" animate "$shm/gif/anim.gif"
# One small picture as a whole process, the program and the baseline in
# turn; each run's wall time in milliseconds from bash's clock, which adds the
# fork and wait of the shell (about half a millisecond on either).
# small LABEL PROGRAM: runs the command once and adds "LABEL MS" to the times.
small() {
    local label=$1 start end
    start=$EPOCHREALTIME
    if ! "$2" render --picture 400x120 --trail 10 -o "$work/small.png" 2>"$work/stderr.txt"; then
        echo "failed: $2 render --picture 400x120 --trail 10" >&2
        cat "$work/stderr.txt" >&2
        exit 1
    fi
    end=$EPOCHREALTIME
    echo "$label $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) * 1000 }')" >>"$times"
}
# ImageMagick's stacked text: the program's default lettering as thirteen
# annotations, the trail's twelve and the face, in one command.
magick=
for candidate in magick convert-im6.q16 convert; do
    found=$(command -v "$candidate") || continue
    if "$found" -version 2>/dev/null | grep -q "^Version: ImageMagick"; then
        magick=$found
        break
    fi
done
stacked() {
    local start end args=(-size 400x120 xc:white -font DejaVu-Sans-Condensed -pointsize 62) i
    for ((i = 0; i < 12; i++)); do
        args+=(-fill "rgb($((128 + 10 * i)),$((128 + 10 * i)),$((128 + 10 * i)))"
               -annotate "+$((20 + i))+$((80 + i))" "Введите текст")
    done
    args+=(-fill black -annotate +32+92 "Введите текст")
    start=$EPOCHREALTIME
    if ! "$magick" "${args[@]}" "$work/stacked.png" 2>"$work/stderr.txt"; then
        echo "failed: $magick ${args[*]}" >&2
        cat "$work/stderr.txt" >&2
        exit 1
    fi
    end=$EPOCHREALTIME
    echo "stacked $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) * 1000 }')" >>"$times"
}
echo "Timing one small picture: $small_runs runs${baseline:+, in turn with $baseline}${magick:+, in turn with $magick}..."
for ((r = 1; r <= small_runs; r++)); do
    small small "$program"
    [ -z "$baseline" ] || small small_baseline "$baseline"
    [ -z "$magick" ] || stacked
done
rm -f "$work/stacked.png"
rm -f "$work/small.png"
webp_bytes=$(stat -c %s "$shm/webp/anim.webp")
gif_bytes=$(stat -c %s "$shm/gif/anim.gif")
rm -rf "$work/batch" "$work/webp" "$work/gif"

echo "Timing the steps..."
steps=$work/steps.txt
ROVEDARU_BENCH_DIR=$work/write "$step_bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true "$@" | tee "$steps"
rm -rf "$work/write"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# ---- summary -----------------------------------------------------------------

# cpu LABEL: user + sys seconds of the label's fastest run.
cpu_of() {
    awk -v label="$1" '$1 == label && (best == "" || $2 < best) { best = $2; cpu = $3 + $4 }
        END { print cpu + 0 }' "$times"
}
# step NAME: the benchmark's medians in milliseconds, "REAL CPU".
step() { awk -v name="$1" '$1 == "median" && $2 == name { print $3, $4 }' "$steps"; }

read -r batch_best batch_median < <(stat_of batch_disk 2)
read -r batch_shm _ < <(stat_of batch_shm 2)
read -r webp_best webp_median < <(stat_of webp_disk 2)
read -r webp_shm _ < <(stat_of webp_shm 2)
read -r gif_best gif_median < <(stat_of gif_disk 2)
read -r gif_shm _ < <(stat_of gif_shm 2)

read -r small_best small_median < <(stat_of small 2)
read -r base_best base_median < <(stat_of small_baseline 2)
read -r magick_best magick_median < <(stat_of stacked 2)

read -r draw draw_cpu < <(step Cli/Draw/default_cut)
read -r png png_cpu < <(step Cli/EncodePng/default_cut)
read -r write write_cpu < <(step Cli/Write/default_cut)
read -r write_shm write_shm_cpu < <(step Cli/Write/default_cut_shm)
read -r frame frame_cpu < <(step Cli/Draw/anim_1280x720)
read -r webp_frame webp_frame_cpu < <(step Cli/EncodeWebpFrame)
read -r gif_frame gif_frame_cpu < <(step Cli/EncodeGifFrame)

awk -v cores="$(nproc)" -v pictures="$pictures" -v frames="$frames" \
    -v pt="$picture_target" -v et="$export_target" \
    -v bb="$batch_best" -v bm="$batch_median" -v bs="$batch_shm" -v bc="$(cpu_of batch_disk)" \
    -v wb="$webp_best" -v wm="$webp_median" -v ws="$webp_shm" -v wc="$(cpu_of webp_disk)" \
    -v gb="$gif_best" -v gm="$gif_median" -v gs="$gif_shm" -v gc="$(cpu_of gif_disk)" \
    -v wbytes="$webp_bytes" -v gbytes="$gif_bytes" \
    -v draw="$draw" -v png="$png" -v write="$write" -v wshm="$write_shm" \
    -v frame="$frame" -v wf="$webp_frame" -v gf="$gif_frame" \
    -v drawc="$draw_cpu" -v pngc="$png_cpu" -v writec="$write_cpu" -v wshmc="$write_shm_cpu" \
    -v framec="$frame_cpu" -v wfc="$webp_frame_cpu" -v gfc="$gif_frame_cpu" \
    -v runs="$runs" -v load1="$load_before" -v load2="$load_after" \
    -v sruns="$small_runs" -v sb="$small_best" -v sm="$small_median" \
    -v bb2="$base_best" -v bm2="$base_median" -v baseline="$baseline" \
    -v mb="$magick_best" -v mm="$magick_median" -v magick="$magick" '
function rate(s) { return s > 0 ? pictures / s : 0 }
function pct(part, whole) { return whole > 0 ? 100 * part / whole : 0 }
BEGIN {
    printf "\n==== Command line: summary (%d cores; load %s before, %s after) ====\n", cores, load1, load2
    printf "\nEnd to end, best and median of %d runs on the disk, one run in /dev/shm:\n", runs
    printf "%-34s %10s %10s %10s %10s %12s\n", "", "best", "median", "/dev/shm", "target", "cpu s (best)"
    printf "%-34s %8.0f/s %8.0f/s %8.0f/s %8s/s %12.2f\n", "(a) batch of 1000 PNG, pictures/s", \
        rate(bb), rate(bm), rate(bs), ">=" pt, bc
    printf "%-34s %9.2fs %9.2fs %9.2fs %9ss %12.2f\n", "(b) 60 frames 1280x720 -> WebP", wb, wm, ws, "<=" et, wc
    printf "%-34s %9.2fs %9.2fs %9.2fs %9ss %12.2f\n", "(b) 60 frames 1280x720 -> GIF", gb, gm, gs, "<=" et, gc
    printf "    batch: %.2f s on the disk against %.2f s in /dev/shm (x%.2f); files %d KiB WebP, %d KiB GIF\n", \
        bb, bs, (bs > 0 ? bb / bs : 0), wbytes / 1024, gbytes / 1024
    printf "    ratios to target: batch %.2fx of %d/s, WebP %.2fx and GIF %.2fx of %d s (above 1 meets it)\n", \
        rate(bb) / pt, pt, (wb > 0 ? et / wb : 0), (gb > 0 ? et / gb : 0), et
    printf "    batch CPU (user+sys of the best run): %.2f ms a picture; %d cores kept busy would give %.0f pictures/s\n", \
        bc * 1000 / pictures, cores, (bc > 0 ? cores * pictures / bc : 0)
    printf "    (a loaded machine lowers the real times and rates; the CPU times hardly move)\n"

    one = draw + png + write
    onec = drawc + pngc + writec
    printf "\n(c) Where the time goes, medians of the steps (real time; CPU time of the thread):\n"
    printf "  one default picture cut to the lettering (one batch line):\n"
    printf "    %-32s %9s %6s %9s %6s\n", "", "real ms", "share", "cpu ms", "share"
    printf "    %-32s %9.3f %5.1f%% %9.3f %5.1f%%\n", "draw (cli::DrawRequest)", draw, pct(draw, one), drawc, pct(drawc, onec)
    printf "    %-32s %9.3f %5.1f%% %9.3f %5.1f%%\n", "encode PNG", png, pct(png, one), pngc, pct(pngc, onec)
    printf "    %-32s %9.3f %5.1f%% %9.3f %5.1f%%\n", "write, flushed to the disk", write, pct(write, one), writec, pct(writec, onec)
    printf "    %-32s %9.3f %6s %9.3f\n", "write into /dev/shm (no flush)", wshm, "", wshmc
    printf "    %-32s %9.3f %6s %9.3f\n", "sum", one, "", onec
    printf "    one thread: %.0f pictures/s; the CPU work alone on %d cores: at most %.0f pictures/s\n", \
        (one > 0 ? 1000 / one : 0), cores, (onec > 0 ? cores * 1000 / onec : 0)
    printf "    the flush: %.2f ms a picture waited for the disk (write on disk minus /dev/shm)\n", write - wshm
    printf "  one 1280x720 frame of the animation (%d frames):\n", frames
    printf "    %-32s %9s %9s %12s\n", "", "real ms", "cpu ms", "x frames, s"
    printf "    %-32s %9.3f %9.3f %12.2f\n", "draw (middle frame)", frame, framec, frame * frames / 1000
    printf "    %-32s %9.3f %9.3f %12.2f\n", "WebP animation add()", wf, wfc, wf * frames / 1000
    printf "    %-32s %9.3f %9.3f %12.2f\n", "GIF animation add()", gf, gfc, gf * frames / 1000
    printf "    (the export encodes on one thread while two others draw the next frames)\n"
    printf "\n(d) One small picture as a whole process (render --picture 400x120 --trail 10 -o FILE),\n"
    printf "    start and exit included, %d runs: median %.2f ms, best %.2f ms\n", sruns, sm, sb
    if (baseline != "")
        printf "    baseline %s, in turn with it: median %.2f ms, best %.2f ms; %.2fx as fast\n", \
            baseline, bm2, bb2, (sm > 0 ? bm2 / sm : 0)
    if (magick != "")
        printf "    ImageMagick (%s), the same stacked text in turn: median %.2f ms, best %.2f ms; the program %.2fx as fast\n", \
            magick, mm, mb, (sm > 0 ? mm / sm : 0)
}'
video_bench
bounds_bench
