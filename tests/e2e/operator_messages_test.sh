#!/usr/bin/env bash
# Each program answers --help with its usage on standard output and exit 0,
# writing nothing (a program that takes a folder never takes "--help" for
# one); kuvupd fails visibly without sysmodules.txt and leaves no empty log
# folder in the folder it publishes; kuvhost's operator commands name a
# server folder's missing schema/ or quillomar.kuv, and a local command says
# that a serving kuvhost holds the embedded database; a client tells that it
# waits for a server that does not answer.
set -uo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

for program in host/kuvhost client/ui/ui_gallery reports/gallery/report_gallery tools/kuvaccess/kuvaccess \
               tools/kuvcube/kuvcube tools/kuvintf/kuvintf tools/kuvload/kuvload tools/kuvpages/kuvpages \
               tools/kuvupd/kuvupd; do
  name=$(basename "$program")
  out=$(KUV_PROGRAM_PATH="$work/$name.d/$name" "$build/$program" --help 2> "$work/err")
  rc=$?
  [ "$rc" -eq 0 ] || fail "$name --help exited $rc"
  [[ "$out" == usage:* ]] || fail "$name --help printed '$out' on standard output"
  [ -s "$work/err" ] && fail "$name --help wrote to standard error: $(cat "$work/err")"
  [ -e "$work/--help" ] && fail "$name --help made a folder named --help"
  [ -e "$work/$name.d" ] && fail "$name --help wrote into its program folder"
done

# kuvupd over a published folder.
mkdir -p apps && printf 'x' > apps/a.dll
KUV_PROGRAM_PATH="$work/apps/kuvupd" "$build/tools/kuvupd/kuvupd" > /dev/null 2> err
rc=$?
[ "$rc" -ne 0 ] || fail "kuvupd without sysmodules.txt exited 0"
grep -q 'Erro carregando sysmodules.txt' err || fail "kuvupd without sysmodules.txt printed: $(cat err)"
rm -rf apps/trace
touch apps/sysmodules.txt
KUV_PROGRAM_PATH="$work/apps/kuvupd" "$build/tools/kuvupd/kuvupd" > /dev/null 2> err || fail "kuvupd: $(cat err)"
[ -e apps/a.dll.upd ] || fail "kuvupd wrote no descriptor"
[ -e apps/trace ] && fail "kuvupd left a trace folder in the folder it publishes"

# kuvhost's operator commands in a folder without what they need.
mkdir -p server
for command in "serve" "user list" "group add VENDAS"; do
  KUV_PROGRAM_PATH="$work/server/kuvhost" "$build/host/kuvhost" $command > /dev/null 2> err < /dev/null
  grep -q "^kuvhost: .* has no schema/ folder" err || fail "kuvhost $command without schema/: $(cat err)"
done
cp -r "$build/host/schema" server/
KUV_PROGRAM_PATH="$work/server/kuvhost" "$build/host/kuvhost" serve > /dev/null 2> err
grep -q "^kuvhost: .* has no quillomar.kuv" err || fail "kuvhost serve without quillomar.kuv: $(cat err)"

# A local command while kuvhost serve holds the embedded database.
cp "$build/host/quillomar.kuv" server/
printf '[SERVER]\nHOST=127.0.0.1\nPORT=0\n' > server/kuvserver.ini
export KUV_PROGRAM_PATH="$work/server/kuvhost"
printf '%s\n' 'uma-senha-forte' | "$build/host/kuvhost" user add admin --group ADMIN > /dev/null || fail "user add"
"$build/host/kuvhost" serve > server/serve.log 2>&1 &
serve_pid=$!
for _ in $(seq 600); do
  grep -qs 'serving on' server/serve.log && break
  kill -0 $serve_pid 2>/dev/null || break
  sleep 0.1
done
if grep -qs 'serving on' server/serve.log; then
  "$build/host/kuvhost" user list > /dev/null 2> err
  grep -q "is in use by another process, as a rule a serving kuvhost" err || fail "user list while serving: $(cat err)"
  grep -q -- "--server HOST:PORT" err || fail "user list while serving names no road: $(cat err)"
else
  fail "serve did not start: $(cat server/serve.log)"
fi
kill $serve_pid 2>/dev/null
wait $serve_pid 2>/dev/null
unset KUV_PROGRAM_PATH

# A client whose server does not answer says what it waits for after a second.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(umask 077; printf 'x\n' > senha)
"$build/host/kuvhost" --server 127.0.0.1:$port --user ana --password-file senha call kuvsystem.SYSTEM.Now \
  > /dev/null 2> err &
client_pid=$!
for _ in $(seq 100); do grep -qs "tentando 127.0.0.1:$port" err && break; sleep 0.1; done
grep -q "^kuvhost: tentando 127.0.0.1:$port" err || fail "a client of a closed port said: $(cat err)"
kill $client_pid 2>/dev/null
wait $client_pid 2>/dev/null

exit $failed
