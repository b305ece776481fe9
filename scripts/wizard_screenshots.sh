#!/usr/bin/env bash
# Starts the wizard under an X server of its own (Xvfb), walks through every page, and writes a
# PNG of each, with the mail page's error box, the test e-mail's progress dialog, its boxes and the
# saver page's failure notice, and the directories page with many channels, with names of 130 and
# 200 characters and with a name that is not valid UTF-8, into the folder given (default:
# build/screenshots). The layout of each page is checked on the way.
# Usage: scripts/wizard_screenshots.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh

folder="$(realpath -m "${1:-build/screenshots}")"
mkdir -p "$folder"
QV_SCREENSHOT_DIR="$folder" build/tests/wizard_tests --gtest_filter='wizardScreens.*'
ls -1 "$folder"/*.png
