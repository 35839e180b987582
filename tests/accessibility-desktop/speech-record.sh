# Sourced by the screen-reader tests: speech-dispatcher, started by its first client, with one
# module that writes down every utterance it is given, from any client (Orca and the keyboard
# alike), as a line "SECONDS TEXT" in $said instead of sounding it. Expects $work and
# XDG_CONFIG_HOME of the test's own; heard_since and said_since read the record.
said="$work/said"
: >"$said"
cat >"$work/record-utterance" <<EOF
#!/bin/sh
printf '%s %s\n' "\$(date +%s.%N)" "\$(printf '%s' "\$1" | tr '\n' ' ')" >>"$said"
EOF
chmod +x "$work/record-utterance"
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher/modules"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<EOF
AudioOutputMethod "libao"
AddModule "record" "sd_generic" "$XDG_CONFIG_HOME/speech-dispatcher/modules/record.conf"
DefaultModule record
EOF
cat >"$XDG_CONFIG_HOME/speech-dispatcher/modules/record.conf" <<EOF
GenericExecuteSynth "$work/record-utterance \\'\$DATA\\'"
GenericLanguage "en" "en" "utf-8"
GenericLanguage "en-us" "en-us" "utf-8"
GenericLanguage "en-gb" "en-gb" "utf-8"
GenericLanguage "c" "c" "utf-8"
GenericLanguage "zh" "zh" "utf-8"
GenericLanguage "yue" "yue" "utf-8"
AddVoice "en" "MALE1" "en"
AddVoice "zh" "MALE1" "zh"
AddVoice "yue" "MALE1" "yue"
EOF
echo "default_driver=null" >"$HOME/.libao"

# The number of utterances so far.
said_count() { wc -l <"$said"; }
# The utterances after the first N, joined by "|".
said_since() { tail -n +"$(($1 + 1))" "$said" | cut -d' ' -f2- | paste -sd'|'; }
# The time of the first utterance after the first N that begins with TEXT, if any.
heard_since() { tail -n +"$(($1 + 1))" "$said" | awk -v t="$2" 'index(substr($0, index($0, " ") + 1), t) == 1 { print $1; exit }'; }
