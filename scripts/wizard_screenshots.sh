#!/usr/bin/env bash
# Starts the wizard under an X server of its own (Xvfb), walks through every page, and writes a
# PNG of each, with the mail page's error box, the test e-mail's progress dialog, its boxes and the
# saver page's failure notice, and the directories page with many channels and with 5000, with
# names of 130 and 200 characters, with a folder and with a root whose names are not valid UTF-8,
# and with the tooltips of a long path and of a greyed row, without folders (no logger.ini, or no
# LocalPath in it), with the note below the list for a greyed row and for names with a tab and a
# line feed, after an invalid value, and the boxes that refuse a schema file that describes
# nothing, a commit that would store the password in plain text and a program in a folder whose
# path is not UTF-8, into the folder given (default: build/screenshots). It does so again on screens of
# 1024x600 and 1366x768, whose pictures are named after the screen, and takes every page where GTK
# draws twice as large (GDK_SCALE=2, pictures named 2x-...). The layout of each page is checked on
# the way, that the wizard and its tooltips stay within the screen, and that its picture shows
# whole.
# Usage: scripts/wizard_screenshots.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh

folder="$(realpath -m "${1:-build/screenshots}")"
mkdir -p "$folder"
for program in wizard_tests wizard_screen_1024x600_tests wizard_screen_1366x768_tests; do
  QV_SCREENSHOT_DIR="$folder" "build/tests/$program" --gtest_filter='*wizardScreens.*'
done
QV_SCREENSHOT_DIR="$folder" build/tests/wizard_scale2_tests
ls -1 "$folder"/*.png
