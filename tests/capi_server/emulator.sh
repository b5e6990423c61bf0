# Shell functions around the remote-CAPI controller emulator, for scripts to source.
#   start_emulator CHANNELS FOLDER [OPTION...]
#                                    starts it with a log in FOLDER/log and writes FOLDER/home/.capi20rc,
#                                    a CAPI 2.0 configuration that points the rcapi module at it; further
#                                    options (--fault MODE, --fault-file FILE) go to the emulator;
#                                    sets EMULATOR_PID and EMULATOR_PORT
#   stop_emulator                    stops it by its process id, cleanly (SIGTERM)
emulator_script="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/rcapi_emulator.py"

start_emulator() {
    local channels=$1 folder=$2
    shift 2
    mkdir -p "$folder/home"
    rm -f "$folder/port"
    python3 "$emulator_script" --channels "$channels" --port-file "$folder/port" --log "$folder/log" "$@" &
    EMULATOR_PID=$!
    for _ in $(seq 100); do
        [ -s "$folder/port" ] && break
        sleep 0.05
    done
    if [ ! -s "$folder/port" ]; then
        echo "the remote-CAPI controller emulator did not start" >&2
        kill "$EMULATOR_PID" 2>/dev/null
        return 1
    fi
    EMULATOR_PORT=$(cat "$folder/port")
    # The library drops the last character of every line: the file must end with a newline.
    printf 'REMOTE rcapi 127.0.0.1 %s\n' "$EMULATOR_PORT" >"$folder/home/.capi20rc"
}

stop_emulator() {
    if [ -n "${EMULATOR_PID:-}" ] && kill -0 "$EMULATOR_PID" 2>/dev/null; then
        kill -TERM "$EMULATOR_PID"
        wait "$EMULATOR_PID" || true
    fi
}
