#!/usr/bin/env bash
# Opens the configuration editor on the schema that ships with the programs and a configuration of
# a few monitors, under an X server of its own, and keeps PNGs of the root panel, a monitor panel,
# the insert panel, a validation error, a monitor just made by "Replace this item", a monitor whose
# name holds a line break, and the copy-to dialog (also with places where a copy would nest too
# deep), on a 1280x1024 screen and again on a laptop's 1366x768 (in the folder 1366x768);
# then the editor program's own boxes (a file it cannot load, a schema file that is not
# well-formed, the warning before editing a file it may not write, a failed save, a passed test
# e-mail, a failed one pressed by a click and by a screen reader while the pointer rests on the
# button).
# Usage: scripts/editor_screenshots.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

out=$(realpath -m "${1:-build/screenshots}")
mkdir -p "$out" "$out/1366x768"
scripts/build.sh
QV_SCREENSHOT_DIR="$out" build/tests/xmlconfig_editor_tests \
  --gtest_filter='realSchemaFixture.*:copyToFixture.aWholeCopyIsNotOfferedWhereItWouldNestTooDeep' \
  2> >(grep -v dconf >&2)
QV_SCREENSHOT_DIR="$out/1366x768" build/tests/xmlconfig_editor_small_screen_tests \
  --gtest_filter='realSchemaFixture.*' 2> >(grep -v dconf >&2)
QV_SCREENSHOT_DIR="$out" build/tests/configurator_tests \
  --gtest_filter='configuratorScreens.*' 2> >(grep -v dconf >&2)
QV_SCREENSHOT_DIR="$out" build/tests/configurator_accessibility_tests \
  --gtest_filter='testEmailPress.*' 2> >(grep -v dconf >&2)
ls "$out"/*.png "$out"/1366x768/*.png
