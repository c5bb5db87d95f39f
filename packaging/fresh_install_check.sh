#!/usr/bin/env bash
# Installs the Debian package on a fresh, minimal Debian 12 and starts each program from its menu
# entry there. For a throwaway machine, as root (it installs packages):
#   flock /tmp/fresh-debian-check.lock ../shared/tools/fresh-debian-check bash packaging/fresh_install_check.sh
# Builds the packages (scripts/package.sh), makes a minimal bookworm root beside it with debootstrap,
# installs both .deb files there with apt, which fetches only what the package depends on, and runs
# start_from_menu.sh in that root.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "fresh_install_check: needs root (debootstrap and chroot)" >&2; exit 2; }
debs=$(scripts/package.sh | grep '\.deb$')
echo "fresh_install_check: built ${debs//$'\n'/ }"
apt-get install -y -q --no-install-recommends debootstrap >/dev/null
mirror=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
[ -n "$mirror" ] || mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources | head -n 1)

root=$(mktemp -d /var/tmp/fresh-install.XXXXXX)
cleanup() {
    umount -l "$root/proc" 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT
debootstrap --variant=minbase bookworm "$root" "$mirror" >/dev/null
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
# shellcheck disable=SC2086
cp $debs packaging/start_from_menu.sh "$root/tmp/"
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive bash -c "
        set -euo pipefail
        apt-get update -q >/dev/null
        apt-get install -y -q --no-install-recommends /tmp/*.deb xvfb xdotool libglib2.0-bin \
            >/tmp/install.log
        echo \"fresh_install_check: installed \$(dpkg-query -W -f='\${Package} \${Version} ' flight-demos flightcap)\"
        echo \"fresh_install_check: dependencies: \$(dpkg-query -W -f='\${Depends}' flight-demos)\"
        command -v flightcap >/dev/null
        flightcap mazewalk --frames 3 --hash
        man_pages=\$(ls /usr/share/man/man6/*fly.6.gz /usr/share/man/man6/mazewalk.6.gz /usr/share/man/man1/flightcap.1.gz | wc -l)
        echo \"fresh_install_check: \$man_pages manual pages\"
        bash /tmp/start_from_menu.sh"
echo "fresh_install_check: the package installs on a fresh Debian 12 and each program starts from its menu entry"
