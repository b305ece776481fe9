#!/usr/bin/env bash
# Installs what the programs need, builds what the demo runs, and runs the service on a demo folder
# in the foreground, with its events on the terminal as well as in the event log file. Ctrl-C stops
# it. A configuration or logger.ini already in the demo folder is used as it is, never replaced.
# Neither the tests nor their packages are needed: a new build/ is configured without the tests,
# which scripts/test.sh adds to it later.
set -euo pipefail
cd "$(dirname "$0")/.."

# What the demo runs, and what the programs start or load from their folder. The schema file is
# written when the build is configured. A program added beside these goes into this list.
programs=(qv_service qv_configuration_wizard qv_service_configurator sc dbghelp)

scripts/setup.sh --without-tests
scripts/build.sh --without-tests "${programs[@]}"

demo="$PWD/build/demo"
recordings="$demo/recordings"
configuration="$demo/etc/Quorvel/qv.xml"
mkdir -p "$demo/etc/Quorvel" "$recordings"
export QV_ROOT="$demo"

# Writes standard input into a new file, readable by its owner only, as the wizard writes its
# configuration.
writeOwnerOnly() {
  (umask 077 && cat >"$1")
}

# The path as an XML attribute value: a checkout folder may hold "&", "<" or a quote.
xmlAttribute() {
  local text=${1//&/\&amp;}
  text=${text//</\&lt;}
  text=${text//>/\&gt;}
  text=${text//\"/\&quot;}
  printf '%s' "$text"
}

if [ -e "$configuration" ]; then
  echo "Using the configuration already in $configuration (delete it to start from the demo's)."
else
  # A short silence interval, so that the first report comes within a minute, and no e-mail.
  writeOwnerOnly "$configuration" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<qv-config sysid="demo">
  <monitor name="recordings" dir="$(xmlAttribute "$recordings")" enable_monitoring="true" check_silence="true"
           silence_interval="1" check_writable="true" error_log="true" ok_reports="true"
           log_periodically="true" log_period="2"/>
</qv-config>
XML
  echo "Wrote the demo configuration $configuration:"
  echo "  Quorvel watches $recordings (silence interval: 1 minute)."
fi

# The recorder's settings, from which the wizard takes the root of the recordings it lists.
loggerIni="$demo/etc/logger.ini"
if [ -e "$loggerIni" ]; then
  echo "Using the recorder's settings already in $loggerIni."
else
  writeOwnerOnly "$loggerIni" <<INI
[storage paths]
LocalPath=$recordings
INI
  echo "Wrote $loggerIni: the wizard lists the recordings in $recordings."
fi

# The reload command with full paths, quoted for the shell, so that it works from any folder.
printf '  Reload:        QV_ROOT=%q %q control Quorvel paramchange\n' "$QV_ROOT" "$PWD/build/bin/sc"
cat <<TEXT
  Event log:     $QV_ROOT/var/log/eventlog/Application.log
  Stop:          Ctrl-C
TEXT
exec build/bin/qv_service
