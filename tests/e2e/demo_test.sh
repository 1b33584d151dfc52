#!/usr/bin/env bash
# `make demo`'s script on this build: it must finish, print text only, and
# leave files a reader opens (a PDF that qpdf accepts, an HTML page, a
# spreadsheet that inflates to a workbook, the scheduler's PDF delivery), and
# print a cube's cells that agree with the database.
set -euo pipefail
source_dir=$1
build=$2
demo="$build/demo-test"
cd "$source_dir"
scripts/demo "$build" "$demo" > "$build/demo-test.out" 2>&1 || { cat "$build/demo-test.out"; exit 1; }
out="$demo/out"
fail() { echo "demo: $*"; cat "$build/demo-test.out"; exit 1; }
# Printed text only: no NUL bytes and valid UTF-8 (never a page stream's bytes).
if tr -d '\000' < "$build/demo-test.out" | cmp -s - "$build/demo-test.out"; then :; else fail "printed binary bytes"; fi
iconv -f UTF-8 -t UTF-8 "$build/demo-test.out" > /dev/null || fail "printed text that is not UTF-8"
qpdf --check "$out/clientes_por_uf.pdf" > /dev/null || fail "clientes_por_uf.pdf fails qpdf --check"
pdftotext "$out/clientes_por_uf.pdf" "$out/clientes_por_uf.txt"
grep -q 'Clientes por UF' "$out/clientes_por_uf.txt" || fail "clientes_por_uf.pdf lacks its title"
grep -qi '<html' "$out/vendas_por_uf.html" || fail "vendas_por_uf.html is no HTML page"
grep -aq 'Total Geral' "$out/vendas_por_uf.html" || fail "vendas_por_uf.html lacks its grand total"
zlib-flate -uncompress < "$out/planilha_vendas.xls.z" > "$out/planilha_vendas.xml"
grep -q '<Workbook' "$out/planilha_vendas.xml" || fail "the spreadsheet does not inflate to a workbook"
[ -s "$out/cubo_vendas.ccube" ] || fail "the cube's data file is missing"
# The cube's cell for AL (pt_BR digits) equals the model query's sum for AL.
cube_al=$(awk '$1 == "AL" && !/\|/ { print $2; exit }' "$build/demo-test.out" | tr -d . | tr , .)
query_al=$(awk -F' *[|] *' '$1 == "AL" { print $2; exit }' "$build/demo-test.out")
[ -n "$cube_al" ] && [ -n "$query_al" ] || fail "the cube's or the model query's line for AL is missing"
awk -v a="$cube_al" -v b="$query_al" 'BEGIN { exit !(a + 0 == b + 0) }' \
  || fail "the cube gives $cube_al for AL, the model query $query_al"
grep -Eq '^Total +[0-9.]+,[0-9]+' "$build/demo-test.out" || fail "the cube's grand total is missing"
delivered=$(find "$demo/server/EReports" -type f -name '*.pdf' | head -1)
[ -n "$delivered" ] || fail "the scheduler delivered no PDF file"
qpdf --check "$delivered" > /dev/null || fail "$delivered fails qpdf --check"
grep -q 'refused\|Acesso negado\|negado' "$build/demo-test.out" || fail "no refused call shown"
# The server stopped: the embedded database opens again in another process.
KUV_PROGRAM_PATH="$demo/server/kuvhost" "$build/host/kuvhost" script QUILLOMAR "select count(*) from CLIENTE" > /dev/null \
  || fail "the demo's server still holds its database"
echo "demo: every file checked"
