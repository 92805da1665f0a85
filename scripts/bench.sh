#!/usr/bin/env bash
# measure_pair sets export_*, rows_*, find_* and the others by name, which shellcheck cannot
# follow.
# shellcheck disable=SC2154
# Measures what Miltona must do fast and prints one table: each piece of work, the median of five
# runs, its yardstick measured in the same run, the ratio, the goal and the peak memory, then a
# line per piece of work saying whether its goal holds. Builds a Release tree with the benchmarks
# in build-bench first (MILTONA_BENCH_BUILD_DIR picks another folder). The window's numbers come
# from bench_ledgerwindow and bench_rangemarking on the offscreen platform, the search's from
# bench_search; miltona-ledger and iconv run as whole processes on a generated full ledger; the
# ledger on a server from bench_serverstore, on a throw-away PostgreSQL cluster started here
# (tests/support/pg-cluster.sh) beside the file store. Exits 1 when a goal does not hold.
#
#   scripts/bench.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MILTONA_BENCH_BUILD_DIR:-$root/build-bench}
runs=5
"$root/scripts/deps.sh"
for tool in iconv /usr/bin/time pdfinfo; do
  command -v "$tool" >/dev/null || { echo "bench.sh needs $tool (scripts/deps.sh installs it)" >&2; exit 2; }
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMILTONA_BENCHMARKS=ON >/dev/null
nice cmake --build "$build" --parallel 2 --target miltona-ledger bench_makeledger \
  bench_ledgerwindow bench_rangemarking bench_print bench_search bench_serverstore >/dev/null

work=$(mktemp -d)
clusters=""
# shellcheck disable=SC2317 # run by the trap
cleanup() {
  if [ -n "$clusters" ]; then
    "$root/tests/support/pg-cluster.sh" stop-all "$clusters" || true
    rmdir "$clusters" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
ledger="$work/Vandrel01.dat"
"$build/bench/bench_makeledger" "$ledger"
file_bytes=$(stat -c %s "$ledger")
office="$work/OfficeReg.csv"
"$build/bench/bench_print" office "$office"

# One whole-process run: "<milliseconds> <peak kB>". Standard output goes to the file $1.
run_once() {
  local out=$1
  shift
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/peak" "$@" >"$out"
  end=$(date +%s%N)
  echo "$(((end - start) / 1000)) $(tail -n 1 "$work/peak")"
}

median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }
largest() { sort -n | tail -n 1; }

# Runs a command of the tool and its yardstick in turn, five times each, so that both see the
# same machine. Sets <name>_ms, <name>_kb, <name>_base_ms, <name>_base_kb.
measure_pair() {
  local name=$1 tool=$2 yardstick=$3
  local times="" peaks="" bases="" base_peaks="" line
  for _ in $(seq "$runs"); do
    line=$(run_once "$work/out" sh -c "$tool")
    times+="${line% *}"$'\n'
    peaks+="${line#* }"$'\n'
    line=$(run_once "$work/out" sh -c "$yardstick")
    bases+="${line% *}"$'\n'
    base_peaks+="${line#* }"$'\n'
  done
  printf -v "${name}_ms" '%s' "$(printf '%s' "$times" | median | awk '{printf "%.1f", $1 / 1000}')"
  printf -v "${name}_kb" '%s' "$(printf '%s' "$peaks" | largest)"
  printf -v "${name}_base_ms" '%s' "$(printf '%s' "$bases" | median | awk '{printf "%.1f", $1 / 1000}')"
  printf -v "${name}_base_kb" '%s' "$(printf '%s' "$base_peaks" | largest)"
}

tool="$build/bin/miltona-ledger"
measure_pair export "'$tool' export '$ledger' '$work/list.csv'" \
  "iconv -c -f CP932 -t UTF-8 '$ledger' | iconv -c -f UTF-8 -t CP932 >'$work/iconv.out'"
measure_pair rows "'$tool' rows '$ledger'" "iconv -c -f CP932 -t UTF-8 '$ledger'"
# find beside rows on the same file: one client, typed with a space the ledger does not hold; and
# every live record, which prints what records prints, beside records.
measure_pair find "'$tool' find '$ledger' --client '高橋 健太'" "'$tool' rows '$ledger'"
measure_pair findall "'$tool' find '$ledger'" "'$tool' records '$ledger'"
# The PDF beside the same pages laid out without drawing.
measure_pair pdf "'$tool' pdf '$ledger' '$work/ledger.pdf' --office '$office'" \
  "'$build/bench/bench_print' layout '$ledger' '$office'"
pdf_pages=$(pdfinfo "$work/ledger.pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')

export QT_QPA_PLATFORM=offscreen
"$build/bench/bench_ledgerwindow" 2>/dev/null | grep '^BENCH ' >"$work/window" || true
"$build/bench/bench_rangemarking" 2>/dev/null | grep '^BENCH ' >"$work/marking" || true
"$build/bench/bench_print" 2>/dev/null | grep '^BENCH ' >"$work/print" || true
"$build/bench/bench_search" 2>/dev/null | grep '^BENCH ' >"$work/search" || true
# The server's numbers need a PostgreSQL of their own; without PostgreSQL their rows show "-".
clusters=$(mktemp -d /tmp/miltona-pg-bench.XXXXXXXX)
chmod 711 "$clusters"
export MILTONA_PG_CLUSTER_ROOT="$clusters"
: >"$work/server"
if cluster=$("$root/tests/support/pg-cluster.sh" start 2>/dev/null); then
  MILTONA_TEST_PG=$("$root/tests/support/pg-cluster.sh" conninfo "$cluster") \
    "$build/bench/bench_serverstore" 2>/dev/null | grep '^BENCH ' >"$work/server" || true
fi
value() { awk -v key="$2" '$2 == key { printf "%.1f", $3 }' "$work/$1"; }
decode_ms=$(value window decode_floor_ms)
load_ms=$(value window load_ms)
load_peak_kb=$(value window load_peak_above_empty_kb | cut -d. -f1)
load_settled_kb=$(value window load_settled_above_empty_kb | cut -d. -f1)
show_ms=$(value window show_ms)
last_ms=$(value window last_ms)
first_ms=$(value window first_ms)
marking_ms=$(value marking rangemarking_batched_ms)
loop_ms=$(value marking rangemarking_loop_ms)
preview_ms=$(value print preview_first_page_ms)
preview_layout_ms=$(value print preview_layout_ms)
preview_kb=$(value print preview_above_window_kb | cut -d. -f1)
preview_pages=$(value print preview_pages | cut -d. -f1)
search_ms=$(value search search_slowest_ms)
search_floor_ms=$(value search decode_floor_ms)
server_load_ms=$(value server window_load_server_ms)
server_load_file_ms=$(value server window_load_file_ms)
server_show_ms=$(value server window_show_server_ms)
server_show_file_ms=$(value server window_show_file_ms)
server_register_ms=$(value server register_server_ms)
server_register_file_ms=$(value server register_file_ms)
server_proposed_ms=$(value server register_server_proposed_ms)

verdicts=()
failed=()
# check <work> <holds: 1/0> <text>
check() {
  if [ "$2" = 1 ]; then
    verdicts+=("達成    $1: $3")
  else
    verdicts+=("未達成  $1: $3")
    failed+=("$1")
  fi
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b == 0) print "-"; else printf "%.2f", a / b }'; }
holds() { awk -v a="$1" -v b="$2" 'BEGIN { print (a != "" && a != "-" && a + 0 <= b + 0) ? 1 : 0 }'; }
mb() { awk -v kb="$1" 'BEGIN { if (kb == "") print "-"; else printf "%.1f MB", kb / 1024 }'; }

file_mb=$(awk -v b="$file_bytes" 'BEGIN { printf "%.1f", b / 1048576 }')
echo "全件の台帳: ${file_mb} MB（$((file_bytes / 296)) 件）、中央値は ${runs} 回の実行から"
echo
# A Markdown table: it reads as it stands and goes into the README as it is.
format='| %s | %s | %s | %s | %s | %s | %s |\n'
# shellcheck disable=SC2059
printf "$format" "作業" "中央値" "同じ実行での基準" "基準" "比" "目標" "ピークメモリ"
# shellcheck disable=SC2059
printf "$format" "---" "---:" "---" "---:" "---:" "---" "---"

r=$(ratio "$load_ms" "$decode_ms")
# shellcheck disable=SC2059
printf "$format" "一覧を含む台帳画面の読込 (load)" "${load_ms:--} ms" "復号の下限 (decode floor)" \
  "${decode_ms:--} ms" "$r" "≤ 1.0×" "空の画面から +$(mb "$load_peak_kb")（落ち着いて +$(mb "$load_settled_kb")）"
check "台帳画面の読込" "$(holds "$r" 1.0)" "復号の下限の ${r} 倍（目標 1.0 倍以下）"
limit_kb=$((3 * file_bytes / 1024))
check "台帳画面の読込のメモリ" "$(holds "${load_settled_kb:--}" "$limit_kb")" \
  "空の画面から +$(mb "$load_settled_kb")（目標: ファイルの3倍 $(mb "$limit_kb") 以下）"

r=$(ratio "$export_ms" "$export_base_ms")
# shellcheck disable=SC2059
printf "$format" "miltona-ledger export" "$export_ms ms" "iconv CP932→UTF-8→CP932" \
  "$export_base_ms ms" "$r" "≤ 1.5×" "$(mb "$export_kb")"
check "export" "$(holds "$r" 1.5)" "iconv 往復の ${r} 倍（目標 1.5 倍以下）"
check "export のメモリ" "$(holds "$export_kb" 40960)" "ピーク $(mb "$export_kb")（目標 40 MB 以下）"

r=$(ratio "$rows_ms" "$rows_base_ms")
# shellcheck disable=SC2059
printf "$format" "miltona-ledger rows (JSON)" "$rows_ms ms" "iconv CP932→UTF-8" \
  "$rows_base_ms ms" "$r" "≤ 3×" "$(mb "$rows_kb")"
check "rows" "$(holds "$r" 3)" "iconv の ${r} 倍（目標 3 倍以下）"
check "rows のメモリ" "$(holds "$rows_kb" 40960)" "ピーク $(mb "$rows_kb")（目標 40 MB 以下）"

r=$(ratio "$find_ms" "$find_base_ms")
# shellcheck disable=SC2059
printf "$format" "miltona-ledger find（委嘱者1人、JSON）" "$find_ms ms" "miltona-ledger rows" \
  "$find_base_ms ms" "$r" "≤ 1.0×" "$(mb "$find_kb")"
check "find" "$(holds "$r" 1.0)" "rows の ${r} 倍（目標 1.0 倍以下）"
check "find のメモリ" "$(holds "$find_kb" 40960)" "ピーク $(mb "$find_kb")（目標 40 MB 以下）"

r=$(ratio "$findall_ms" "$findall_base_ms")
# shellcheck disable=SC2059
printf "$format" "miltona-ledger find（条件なし、削除していない全件、JSON）" "$findall_ms ms" \
  "miltona-ledger records（全件）" "$findall_base_ms ms" "$r" "≤ 1.1×" "$(mb "$findall_kb")"
check "find（全件）" "$(holds "$r" 1.1)" "records の ${r} 倍（目標 1.1 倍以下）"
check "find（全件）のメモリ" "$(holds "$findall_kb" 40960)" "ピーク $(mb "$findall_kb")（目標 40 MB 以下）"

r=$(ratio "$show_ms" "$decode_ms")
# shellcheck disable=SC2059
printf "$format" "表示（数え直しと一覧の詰め直し）" "${show_ms:--} ms" "復号の下限" "${decode_ms:--} ms" \
  "$r" "≤ 1.0×" "-"
check "表示" "$(holds "$r" 1.0)" "復号の下限の ${r} 倍（目標 1.0 倍以下）"

# shellcheck disable=SC2059
printf "$format" ">>（全件の一覧で最後へ）" "${last_ms:--} ms" "-" "-" "-" "≤ 5 ms" "-"
check ">>" "$(holds "${last_ms:--}" 5)" "${last_ms:--} ms（目標 5 ms 以下）"
# shellcheck disable=SC2059
printf "$format" "<<（全件の一覧で最初へ）" "${first_ms:--} ms" "-" "-" "-" "≤ 5 ms" "-"
check "<<" "$(holds "${first_ms:--}" 5)" "${first_ms:--} ms（目標 5 ms 以下）"

r=$(ratio "$loop_ms" "$marking_ms")
# shellcheck disable=SC2059
printf "$format" "検　索の範囲の色付け（全件、1回）" "${marking_ms:--} ms" "セルごとのループ" \
  "${loop_ms:--} ms" "${r}" "≥ 20× 速い" "-"
check "検索の色付け" "$(awk -v r="$r" 'BEGIN { print (r != "-" && r + 0 >= 20) ? 1 : 0 }')" \
  "セルごとのループより ${r} 倍速い（目標 20 倍以上）"

# The slowest of six searches a clerk makes (a client in kanji, one in kana; a client in a period;
# an address; three texts; two blank fields), each reading the file, beside the decode floor of
# its own run.
r=$(ratio "$search_ms" "$search_floor_ms")
# shellcheck disable=SC2059
printf "$format" "絞込（全件、6通りの条件で最も遅いもの）" "${search_ms:--} ms" "復号の下限" \
  "${search_floor_ms:--} ms" "$r" "≤ 1.0×" "-"
check "絞込" "$(holds "$r" 1.0)" "復号の下限の ${r} 倍（目標 1.0 倍以下）"

# The ledger on a local PostgreSQL server beside the file store, in the same run: the window
# loaded on the full ledger (the store connected first), 表示 in it, and one registration as the
# window makes it (its typed number checked among nearly a full period's records).
r=$(ratio "$server_load_ms" "$server_load_file_ms")
# shellcheck disable=SC2059
printf "$format" "サーバーの台帳で台帳画面の読込（全件）" "${server_load_ms:--} ms" \
  "ファイルの台帳で同じ読込" "${server_load_file_ms:--} ms" "$r" "≤ 3×" "-"
check "サーバーからの読込" "$(holds "$r" 3)" "ファイルの台帳の ${r} 倍（目標 3 倍以下）"
r=$(ratio "$server_show_ms" "$server_show_file_ms")
# shellcheck disable=SC2059
printf "$format" "サーバーの台帳で表示（読み直し）" "${server_show_ms:--} ms" "ファイルの台帳で表示" \
  "${server_show_file_ms:--} ms" "$r" "≤ 3×" "-"
check "サーバーでの表示" "$(holds "$r" 3)" "ファイルの台帳の ${r} 倍（目標 3 倍以下）"
# shellcheck disable=SC2059
printf "$format" "サーバーへの登録1件（整理番号の確認つき）" "${server_register_ms:--} ms" \
  "ファイルへの同じ登録" "${server_register_file_ms:--} ms" \
  "$(ratio "$server_register_ms" "$server_register_file_ms")" "≤ 10 ms" "-"
check "サーバーへの登録" "$(holds "${server_register_ms:--}" 10)" "${server_register_ms:--} ms（目標 10 ms 以下）"
# shellcheck disable=SC2059
printf "$format" "サーバーへの登録1件（整理番号はサーバーが決める）" "${server_proposed_ms:--} ms" \
  "-" "-" "-" "≤ 10 ms" "-"
check "サーバーへの登録（番号はサーバー）" "$(holds "${server_proposed_ms:--}" 10)" \
  "${server_proposed_ms:--} ms（目標 10 ms 以下）"

r=$(ratio "$preview_ms" "$preview_layout_ms")
# shellcheck disable=SC2059
printf "$format" "印刷プレビューの最初のページ（全件 ${preview_pages:--} ページ）" "${preview_ms:--} ms" \
  "同じページのレイアウトだけ（描画なし）" "${preview_layout_ms:--} ms" "$r" "≤ 1000 ms、+100 MB 未満" \
  "台帳画面から +$(mb "$preview_kb")（全ページを表示して）"
check "印刷プレビュー" "$(holds "${preview_ms:--}" 1000)" "最初のページまで ${preview_ms:--} ms（目標 1 秒以内）"
check "印刷プレビューのメモリ" "$(awk -v kb="$preview_kb" 'BEGIN { print (kb != "" && kb + 0 < 102400) ? 1 : 0 }')" \
  "台帳画面から +$(mb "$preview_kb")（目標 100 MB 未満）"

r=$(ratio "$pdf_ms" "$pdf_base_ms")
# shellcheck disable=SC2059
printf "$format" "miltona-ledger pdf（全件 ${pdf_pages:--} ページ）" "$pdf_ms ms" \
  "同じページのレイアウトだけ（bench_print layout）" "$pdf_base_ms ms" "$r" "ピーク 100 MB 未満" \
  "$(mb "$pdf_kb")（レイアウトだけ $(mb "$pdf_base_kb")）"
check "pdf のメモリ" "$(awk -v kb="$pdf_kb" 'BEGIN { print (kb != "" && kb + 0 < 102400) ? 1 : 0 }')" \
  "ピーク $(mb "$pdf_kb")（目標 100 MB 未満）"

echo
for line in "${verdicts[@]}"; do
  echo "$line"
done
echo
if [ ${#failed[@]} -eq 0 ]; then
  echo "全目標達成"
  exit 0
fi
echo "未達成の目標: ${failed[*]}"
exit 1
