#!/usr/bin/env bash
# The HTML report read by the clients it is for: tidy validates every kind's page,
# a headless Chromium renders one, and the figures are the Regular form's in the C
# and the comma-decimal locale. Names that could add markup or break the encoding
# are shown escaped.
set -u
quillory=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.bash"
export XDG_STATE_HOME=$work/state TZ=UTC
for tool in tidy chromium; do
    command -v "$tool" > /dev/null || { echo "FAILED - $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

source "$here/report_forms.bash"
# And names that could add markup: a quote, an ampersand, a folder spelt as tags.
mkdir -p "$tree/<b>dir"
mk 'sub/q"uo&te' 1700
mk '<b>dir/<script>alert(1)<!--' 1200
page() { /usr/bin/python3 "$here/html_page.py" "$@"; }
digits() { tr -cd '0-9\n-'; }
# tidy's status is 2 on errors; its -errors output lists them.
tidyClean() { local out; out=$(tidy -errors -q "$1" 2>&1); [ $? -lt 2 ] && [ -z "$out" ] || { echo "$out" | head -5; false; }; }

for k in FL DSS DSD LF DC TR; do
    # shellcheck disable=SC2086
    run "h$k" "$(kindOf $k)" H ${kinds[$k]}
    check "$k: the HTML run exits 0" test $? -eq 0
done
growth_pair h H GROwnerTotals=Yes
check "GR: both runs exit 0" test $? -eq 0

for f in "$work"/h*.out; do
    check "tidy finds no error in $(basename "$f" .out)" tidyClean "$f"
    check "$(basename "$f" .out) is valid UTF-8 and one whole page" \
        sh -c "iconv -f UTF-8 -t UTF-8 '$f' > /dev/null && tail -n 1 '$f' | grep -qx '</html>'"
done
check "no page refers to anything outside itself" sh -c "! grep -Eq '(src|href)=|@import|url\\(' '$work'/h*.out"
check "the page reads without its script: every row is in the table" \
    test "$(page "$work/hFL.out" column Name | wc -l)" -eq "$(grep -c '<tr><td' "$work/hFL.out")"
check "a report without items says so in its table" grep -q '<tr class="none"><td colspan="[0-9]*">No items.</td></tr>' "$work/hGR1.out"

# The space map: a rectangle per directory, each with its figures in a <title>;
# Growth colours by change and says so in a legend.
check "DS: the map has the base and every directory, each rectangle with a title" \
    test "$(grep -c "</title><rect " "$work/hDSD.out")" -eq 5 -a "$(grep -c "^<g><title>" "$work/hDSD.out")" -eq 5
check "DS: a directory's title gives its subtree's size and share as Regular writes them" \
    grep -qx 'Size: 19,100 bytes (89.46% of the base)</title>.*' <(grep -A1 -x '<g><title>sub' "$work/hDSD.out")
check "DS: a hostile directory name is text in its title and label" \
    test "$(grep -c '&lt;b&gt;dir' <(sed -n '/<figure/,/<\/figure>/p' "$work/hDSD.out"))" -ge 2
check "GR: a directory that grew has its change in its title" \
    grep -qx 'Change: +4,000 bytes</title>.*' <(grep -A2 -x '<g><title>sub/deep' "$work/hGR2.out")
check "GR: and a legend from shrank to grew" \
    sh -c "grep -q '</svg> shrank</li>' '$work/hGR2.out' && grep -q '</svg> grew' '$work/hGR2.out' && grep -q '</svg> new</li>' '$work/hGR2.out'"
# The chart of the base's total: a point per scan, its exact figures in its title.
check "GR: the chart has a point for the recorded scan and one for this scan" \
    test "$(sed -n '/<figure class="chart">/,/<\/figure>/p' "$work/hGR2.out" | grep -c '<circle class="size"')" -eq 2
check "GR: the recorded scan's point gives its size" \
    grep -qx 'Size: 21,350 bytes' <(sed -n '/<figure class="chart">/,/<\/figure>/p' "$work/hGR2.out")
check "GR: this scan's point says so and gives its size" \
    sh -c "grep -A1 \"(this report's scan)\" '$work/hGR2.out' | grep -qx 'Size: 25,350 bytes'"
LC_ALL=de_DE.UTF-8 run lGR GR H
check "de_DE.UTF-8: the chart's figures in the locale's own form" \
    sh -c "grep -qx 'Size: 21.350 bytes' '$work/lGR.out' && grep -qx 'Size: 25.350 bytes' '$work/lGR.out'"
check "the kinds without directories have no map" sh -c "! grep -q '<svg' '$work/hFL.out' '$work/hLF.out'"

# Hostile names: bytes shown as the text reports show them, markup as text.
names=$(page "$work/hFL.out" column Name)
check "a byte that is not UTF-8 is shown as \\xff, beside the name spelt that way" \
    test "$(grep -cx 'bad\\xffname' <<< "$names")" -eq 2
check "a line feed is shown as \\n" grep -qx 'line\\nbreak' <<< "$names"
check "markup and quotes in a name are text, not markup" \
    test "$(grep -cxF -e '<script>alert(1)<!--' -e 'q"uo&te' <<< "$names")" -eq 2
check "no name opens an element or a comment" sh -c "! grep -Eq '<script>alert|<b>dir|<!--' '$work/hFL.out'"

# The same figures as the Regular form, as it writes them in each locale.
# tabColumn FILE TITLE: the column's cells, digits only.
tabColumn() { tr -d '\r' < "$1" | awk -F'\t' -v t="$2" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == t) c = i; next }
                                                        c { print $c }' | digits; }
regularTotal() { tr -d '\r' < "$1" | awk -v l="$2" '$0 ~ " " l "$" { print $1 }'; }
for locale in C de_DE.UTF-8; do
    for k in FL DSD LF DC TR; do
        kind=$(kindOf $k)
        # shellcheck disable=SC2086
        LC_ALL=$locale run "r$k" "$kind" R ${kinds[$k]}
        # shellcheck disable=SC2086
        LC_ALL=$locale run "t$k" "$kind" T ${kinds[$k]}
        # shellcheck disable=SC2086
        LC_ALL=$locale run "l$k" "$kind" H ${kinds[$k]}
        size=Size
        [ "$kind" = DS ] && size="Total Size"
        check "$locale $k: every item has the size Tab-Delimited gives it" \
            cmp -s <(tabColumn "$work/t$k.out" "$size") <(page "$work/l$k.out" column Size | digits)
        check "$locale $k: the total size is written as Regular writes it" \
            test "$(regularTotal "$work/r$k.out" "TOTAL SIZE")" = "$(page "$work/l$k.out" fact Size)"
    done
done
LC_ALL=de_DE.UTF-8 run lDSS DS H DSOutputPercentages=Yes
check "de_DE.UTF-8: thousands and decimals in the locale's own form" \
    sh -c "grep -Eq '<td class=\"n\" data-v=\"[0-9]+\">19\\.100</td>' '$work/lDSS.out' && grep -Eq '>[0-9]*,[0-9]{2}%<' '$work/lDSS.out'"

printf '%s\n' "$tree" "$tree/sub" > "$work/bases.txt"
run hList DS H "BaseDirsList=$work/bases.txt"
check "several bases in one page are refused (it would not be one document)" test $? -eq 2

# A real browser renders the Directory Size page: the table's heading and its
# striped rows are on the screenshot.
profile=$(mktemp -d "$work/chromium.XXXXXX")
cp "$work/hDSD.out" "$work/page.html"
timeout 60 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync --disable-extensions \
    --force-device-scale-factor=1 --hide-scrollbars --user-data-dir="$profile" \
    --screenshot="$work/shot.png" --window-size=1000,1400 "file://$work/page.html" > "$work/chromium.log" 2>&1
check "chromium renders the page to a screenshot" test -s "$work/shot.png"
rows=$(grep -c '<tr><td' "$work/hDSD.out")
read -r _ _ headBands < <(/usr/bin/python3 "$here/png_colours.py" "$work/shot.png" eef1f4)
read -r _ _ stripeBands < <(/usr/bin/python3 "$here/png_colours.py" "$work/shot.png" f7f8fa)
read -r _ mapPixels _ < <(/usr/bin/python3 "$here/png_colours.py" "$work/shot.png" 5a8cb8)
check "the screenshot shows the map's first-level directories" test "${mapPixels:-0}" -gt 2000

# The Growth page in the browser, light and dark: the chart's size line in the
# colour the page's style gives it.
for scheme in light dark; do
    flags=()
    [ "$scheme" = dark ] && flags=(--force-dark-mode)
    cp "$work/hGR2.out" "$work/growth.html"
    timeout 60 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync --disable-extensions \
        --force-device-scale-factor=1 --hide-scrollbars --user-data-dir="$profile" "${flags[@]}" \
        --screenshot="$work/growth-$scheme.png" --window-size=1000,1400 "file://$work/growth.html" > "$work/chromium.log" 2>&1
    check "chromium renders the Growth page ($scheme)" test -s "$work/growth-$scheme.png"
done
read -r _ lightLine _ < <(/usr/bin/python3 "$here/png_colours.py" "$work/growth-light.png" 0b7a75)
read -r _ darkLine _ _ lightInDark _ < <(/usr/bin/python3 "$here/png_colours.py" "$work/growth-dark.png" 3cc4b9 0b7a75 | tr '\n' ' ')
check "the light page shows the chart's size line" test "${lightLine:-0}" -gt 80
check "the dark page shows it in its dark colour, not the light one" test "${darkLine:-0}" -gt 80 -a "${lightInDark:-1}" -eq 0
check "the screenshot shows the table's heading" test "${headBands:-0}" -eq 1
check "and every second of its $rows rows striped" test "${stripeBands:-0}" -eq $((rows / 2))

finish
