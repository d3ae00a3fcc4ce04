#!/bin/sh
# test_win_sound.sh -- the Windows sound output under Wine: heard in time through a private null sink, silenced at once, and on the silent clock without a server
#
# usage: sh tests/win32/test_win_sound.sh WIN_SND_PROBE.exe WIN_SND_LISTEN [MUSIC.ogg EVENTS.txt]
# WIN_SND_PROBE.exe is tests/win32/win_snd_probe.cpp built for Windows, WIN_SND_LISTEN
# tests/win32/win_snd_listen.cpp built for this machine. Everything it runs is its own: a Wine
# prefix (copied from $XMAS_WINE_PREFIX when that names a made one), a PulseAudio server in a
# runtime folder of its own, no X display. Exits 0 when every case passes. The probe's lines end
# in CR LF, as Windows text does: awk is given each field as a number ($3 + 0) to compare it.
set -u
probe=$(realpath "$1")
listen=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
music=$(realpath "${3:-$here/../../assets/music.ogg}")
events=$(realpath "${4:-$here/../../assets/music_events.txt}")
work=$(mktemp -d /tmp/win-sound.XXXXXX)
server_pid=
passed=0
failed=0

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" HOME="$work"
export XDG_RUNTIME_DIR="$work/pa" PULSE_SERVER="unix:$work/pa/socket"
unset DISPLAY WAYLAND_DISPLAY PIPEWIRE_REMOTE

finish() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

# A prefix whose only sound driver is PulseAudio's, so no other device on the machine is used.
prefix_make() {
  if [ -n "${XMAS_WINE_PREFIX:-}" ] && [ -f "$XMAS_WINE_PREFIX/system.reg" ]; then
    cp -a "$XMAS_WINE_PREFIX" "$WINEPREFIX"
  else
    wine wineboot -i >"$work/wineboot.log" 2>&1
  fi
  wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f >/dev/null 2>&1
  wineserver -w
  [ -f "$WINEPREFIX/system.reg" ]
}

server_start() {
  mkdir -p "$work/pa"
  cat >"$work/pa/server.pa" <<EOF
load-module module-native-protocol-unix socket=$work/pa/socket auth-anonymous=1
load-module module-null-sink sink_name=demo rate=44100
set-default-sink demo
EOF
  pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --disallow-exit \
    -F "$work/pa/server.pa" >"$work/pa/server.log" 2>&1 &
  server_pid=$!
}

server_stop() {
  kill "$server_pid" 2>/dev/null
  wait "$server_pid" 2>/dev/null
  server_pid=
}

verdict() {
  if [ "$2" -eq 0 ]; then
    echo "PASS: $1"
    passed=$((passed + 1))
  else
    echo "FAIL: $1"
    failed=$((failed + 1))
  fi
}

# The music is heard; the position follows what is heard; Esc's silence is prompt.
case_heard() {
  server_start
  timeout -k 10 600 "$listen" "$PULSE_SERVER" "$music" "$events" -- \
    wine "$probe" "Z:$music" 24000 2>"$work/heard.stderr"
  code=$?
  [ $code -eq 0 ] && grep -q "no sound device" "$work/heard.stderr" && code=1
  [ $code -ne 0 ] && cat "$work/heard.stderr" "$work/pa/server.log"
  verdict "the music is heard, the position follows it, silence is prompt" $code
  server_stop
}

# No server: one line, and the position is the counter's time from the start.
case_silent() {
  timeout -k 10 300 wine "$probe" "Z:$music" 5000 >"$work/silent.out" 2>"$work/silent.stderr"
  code=$?
  said=$(grep -c "^xmas2004: no sound device (.*); playing in silence, in time" "$work/silent.stderr")
  worst=$(awk '$1 == "p" { if (n++ == 0) { t0 = $2; m0 = $3 } e = ($3 - m0) - ($2 - t0) / 1e6;
                             if (e < 0) e = -e; if (e > w) w = e; last = $3 }
               END { printf "%.1f %d", w, last }' "$work/silent.out")
  echo "silent clock: followed the counter within ${worst% *} ms up to ${worst#* } ms"
  [ $code -eq 0 ] && [ "$said" -eq 1 ] && [ "${worst#* }" -ge 5000 ] &&
    awk -v w="${worst% *}" 'BEGIN { exit !(w <= 5) }'
  code=$?
  [ $code -ne 0 ] && cat "$work/silent.stderr"
  verdict "without a server the position is the counter's time" $code
}

# The server killed mid-run: one line, and the position keeps the counter's pace from then on.
case_lost() {
  server_start
  timeout -k 10 300 wine "$probe" "Z:$music" 12000 >"$work/lost.out" 2>"$work/lost.stderr" &
  probe_pid=$!
  until awk '$1 == "p" && $3 + 0 >= 3000 { found = 1 } END { exit !found }' "$work/lost.out" 2>/dev/null; do
    kill -0 $probe_pid 2>/dev/null || break
    sleep 0.1
  done
  server_stop
  wait $probe_pid
  code=$?
  said=$(grep -c "^xmas2004: the sound server went away; playing on in silence, in time" "$work/lost.stderr")
  worst=$(awk '$1 == "p" && $3 + 0 >= 4000 { if (n++ == 0) { t0 = $2; m0 = $3 } e = ($3 - m0) - ($2 - t0) / 1e6;
                                          if (e < 0) e = -e; if (e > w) w = e; last = $3 }
               END { printf "%.1f %d", w, last }' "$work/lost.out")
  echo "server killed: the position kept the counter's pace within ${worst% *} ms up to ${worst#* } ms"
  [ $code -eq 0 ] && [ "$said" -eq 1 ] && [ "${worst#* }" -ge 12000 ] &&
    awk -v w="${worst% *}" 'BEGIN { exit !(w <= 50) }'
  code=$?
  [ $code -ne 0 ] && cat "$work/lost.stderr"
  verdict "the server killed mid-run, the position goes on in time" $code
}

if prefix_make; then
  case_heard
  case_silent
  case_lost
else
  cat "$work/wineboot.log"
  verdict "a Wine prefix is made" 1
fi
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
