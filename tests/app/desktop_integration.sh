#!/usr/bin/env bash
# Validates the desktop entry and the AppStream data, then installs into a scratch prefix and
# checks each file lands where desktops look for it.
set -euo pipefail
source_dir=$1
build_dir=$2
resources=$source_dir/resources

desktop-file-validate "$resources/app.morvane.Morvane.desktop"
appstreamcli validate --no-net "$resources/app.morvane.Morvane.metainfo.xml"

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
DESTDIR=$staging cmake --install "$build_dir" --prefix /usr >/dev/null
for installed in \
  usr/bin/morvane \
  usr/share/applications/app.morvane.Morvane.desktop \
  usr/share/metainfo/app.morvane.Morvane.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/app.morvane.Morvane.svg; do
  [ -e "$staging/$installed" ] || { echo "not installed: $installed" >&2; exit 1; }
done
desktop-file-validate "$staging/usr/share/applications/app.morvane.Morvane.desktop"
grep -qx 'Exec=morvane %f' "$staging/usr/share/applications/app.morvane.Morvane.desktop"
