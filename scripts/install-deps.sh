#!/usr/bin/env bash
# Installs the Debian packages Quillory needs to build and test, and nothing when
# all of them are present already.
set -euo pipefail

packages=(g++ cmake make libgtest-dev clang libclang-rt-14-dev qt6-base-dev fonts-dejavu-core poppler-utils
          librsvg2-bin desktop-file-utils man-db dpkg-dev locales libsqlite3-dev
          xvfb openbox  # these two for make screenshots
          lintian  # the package test
          libpq-dev  # the history in a PostgreSQL database
          postgresql  # a private server the history tests start (initdb, pg_ctl)
          valgrind tzdata  # memcheck runs of the report tests; Europe/Berlin for the daylight-saving runs
          python3-jsonschema jq prometheus ncdu  # the readers the report formats for programs are tested with
          qt6-charts-dev  # the Growth Chart window
          libqt6opengl6-dev  # without it Qt Charts does not configure
          qt6-svg-dev  # its SVG export
          tidy chromium  # the HTML report's validator and the browser that renders it in the tests
)

# Reports are tested in a locale whose decimal separator is a comma as well.
test_locale() {
  locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8' && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: the de_DE.UTF-8 locale is missing (run as root to make it)" >&2
    return 1
  fi
  localedef -i de_DE -f UTF-8 de_DE.UTF-8
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  test_locale
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]} (run as root to install them)" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
test_locale
