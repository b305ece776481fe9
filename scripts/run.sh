#!/usr/bin/env bash
# Installs what is missing, builds, and runs the service on a demo folder in the foreground, with
# its events on the terminal as well as in the event log file. Ctrl-C stops it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh

demo="$PWD/build/demo"
recordings="$demo/recordings"
mkdir -p "$demo/etc/Quorvel" "$recordings"
export QV_ROOT="$demo"

# A short silence interval, so that the first report comes within a minute, and no e-mail.
cat > "$demo/etc/Quorvel/qv.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<qv-config sysid="demo">
  <monitor name="recordings" dir="$recordings" enable_monitoring="true" check_silence="true"
           silence_interval="1" check_writable="true" error_log="true" ok_reports="true"
           log_periodically="true" log_period="2"/>
</qv-config>
XML

cat <<TEXT
Quorvel watches $recordings (silence interval: 1 minute).
  New audio:     touch "$recordings/take.au"
  Reload:        QV_ROOT="$QV_ROOT" build/bin/sc control Quorvel paramchange
  Event log:     $QV_ROOT/var/log/eventlog/Application.log
  Stop:          Ctrl-C
TEXT
exec build/bin/qv_service
