#!/usr/bin/env bash
# Installs a build into a temporary DESTDIR under the prefix /usr and checks what lands there:
# the programs, the content, the service unit (naming the installed server, with its user,
# state directory and hardening) and its user; and that the installed console reads the
# installed content, not the source tree's.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build="$1"
dest=$(mktemp -d /tmp/zedroad-install.XXXXXX)
trap 'rm -rf "$dest"' EXIT
fail() { echo "check_install: $*" >&2; exit 1; }

DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null

for file in usr/bin/zedroad-sim usr/bin/zedroad-server \
            usr/share/zedroad/content/game.toml usr/share/zedroad/content/settings.toml usr/share/zedroad/content/models \
            usr/lib/systemd/system/zedroad-server.service usr/lib/sysusers.d/zedroad-server.conf; do
  [ -e "$dest/$file" ] || fail "not installed: /$file"
done

unit="$dest/usr/lib/systemd/system/zedroad-server.service"
grep -q '^ExecStart=/usr/bin/zedroad-server ' "$unit" || fail "the unit does not start /usr/bin/zedroad-server"
for line in User=zedroad StateDirectory=zedroad NoNewPrivileges=yes ProtectSystem=strict ProtectHome=yes \
            PrivateTmp=yes ReadWritePaths=/var/lib/zedroad; do
  grep -qx "$line" "$unit" || fail "the unit lacks $line"
done
grep -q '^u zedroad ' "$dest/usr/lib/sysusers.d/zedroad-server.conf" || fail "no zedroad user in sysusers.d"
if command -v systemd-analyze >/dev/null; then
  # Checked with the program where it was installed, since /usr/bin has none.
  sed "s|/usr/bin/zedroad-server|$dest/usr/bin/zedroad-server|" "$unit" >"$dest/zedroad-server.service"
  systemd-analyze verify "$dest/zedroad-server.service" || fail "systemd-analyze verify refused the unit"
fi

# The installed console starts from anywhere on the installed content...
answer=$(cd / && echo 'frames 1' | env -u ZEDROAD_CONTENT_DIR "$dest/usr/bin/zedroad-sim" --offline)
[ "$answer" = "ok" ] || fail "the installed zedroad-sim answered: $answer"
# ...and it is the installed content it reads: a broken installed game.toml stops it.
echo 'broken = [' >>"$dest/usr/share/zedroad/content/game.toml"
if (cd / && echo 'frames 1' | env -u ZEDROAD_CONTENT_DIR "$dest/usr/bin/zedroad-sim" --offline) \
     >/dev/null 2>"$dest/err"; then
  fail "the installed zedroad-sim did not read the installed game.toml"
fi
grep -q "$dest/usr/share/zedroad/content/game.toml" "$dest/err" || fail "unexpected error: $(cat "$dest/err")"

"$dest/usr/bin/zedroad-server" backup --help >/dev/null || fail "the installed zedroad-server does not run"
echo "check_install: ok"
