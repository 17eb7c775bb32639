#!/usr/bin/env bash
# Runs a program under a virtual X display of 1366 x 768 with a light window
# manager (openbox), as a user's small screen shows it: frames, title bars and
# window placement are the window manager's, not the offscreen platform's.
#   scripts/xvfb-openbox.sh <program> [arguments...]
# Without Xvfb or openbox it says so and ends with 77, which CTest reports as
# skipped: a machine without them still runs the rest of the tests.
set -uo pipefail
if [ "$#" -lt 1 ]; then
  echo "uso: $0 <programa> [argumentos...]" >&2
  exit 2
fi
for tool in xvfb-run Xvfb xauth openbox; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "AVISO: $tool não instalado; execução sob Xvfb com gerenciador de janelas pulada (scripts/kova.sh setup instala)." >&2
    exit 77
  fi
done
# Inside the display: the window manager first, then the program on the X platform.
inner='
# The window manager takes the screen in a moment: a window shown before it would
# be unframed, and reframed (focus and activation moved) in the middle of a test.
# openbox runs its start-up command once it manages the screen; we wait for that,
# a loaded machine may take seconds.
pronto=$(mktemp -u "${TMPDIR:-/tmp}/xvfb-openbox-pronto.XXXXXX")
openbox --sm-disable --startup "touch $pronto" >/dev/null 2>&1 &
wm=$!
for _ in $(seq 300); do
  [ -e "$pronto" ] && break
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.1
done
if [ ! -e "$pronto" ]; then
  kill "$wm" 2>/dev/null
  echo "openbox não iniciou no Xvfb." >&2
  exit 1
fi
rm -f "$pronto"
QT_QPA_PLATFORM=xcb "$@"
rc=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $rc
'
exec xvfb-run -a -s "-screen 0 1366x768x24 -nolisten tcp" bash -c "$inner" xvfb-openbox "$@"
