# bash completion for zevctl: its commands, the devices of each, image files
# by extension, and ports (1 to 4 and the USB-serial adapters present; a
# network port is typed in full).

# Where the ports are looked for; the tests point it at a scratch tree.
: "${_zevctl_dev:=/dev}"

# Files of the given extensions (any case: board files are often upper case),
# and directories to walk into.
_zevctl_files() {
  local cur=$1 f ext e
  shift
  local IFS=$'\n'
  compopt -o filenames 2>/dev/null
  for f in $(compgen -f -- "$cur"); do
    if [ -d "$f" ]; then
      COMPREPLY+=("$f")
      continue
    fi
    ext=${f##*.}
    ext=${ext,,}
    for e in "$@"; do
      if [ "$ext" = "$e" ]; then
        COMPREPLY+=("$f")
        break
      fi
    done
  done
}

_zevctl_ports() {
  local cur=$1 d
  local -a ports=(1 2 3 4)
  for d in "$_zevctl_dev"/ttyUSB* "$_zevctl_dev"/ttyACM* "$_zevctl_dev"/serial/by-id/*; do
    [ -e "$d" ] && ports+=("$d")
  done
  local IFS=$'\n'
  COMPREPLY+=($(compgen -W "${ports[*]}" -- "$cur"))
}

_zevctl() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=""
  [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  local eprom_files="bin hex ihx s19 s28 s37 srec mot"

  case $prev in
    -p | --port) _zevctl_ports "$cur"; return ;;
    -t | --timeout | --operator | --base | --job | --since | --serial) return ;;
    -f | --format) COMPREPLY=($(compgen -W "bin ihex srec" -- "$cur")); return ;;
    --log | --trace | --diff | --db) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --model) COMPREPLY=($(compgen -W "130 131" -- "$cur")); return ;;
  esac

  # The words before this one that are not options nor their values.
  local -a words=()
  local i word
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
      -p | --port | -t | --timeout | -f | --format | --log | --trace | --diff | --operator | --model | --base | \
        --db | --job | --since | --serial) ((i++)) ;;
      -*) ;;
      *) words+=("$word") ;;
    esac
  done
  local command=${words[0]:-} device=${words[1]:-}

  if [[ $cur == -* ]]; then
    local options="-h --help -V --version -p --port -t --timeout -f --format -q --quiet --json
                   --log --trace --operator --force"
    [[ $command =~ ^(read|program|verify)$ && $device == epr[12] ]] && options+=" --base"
    case $command in
      program) [ "$device" = mach ] && options+=" --protect" ;;
      convert) options+=" --model --protect" ;;
      check) options+=" --model" ;;
      verify) options+=" --diff" ;;
      ports) options+=" --probe" ;;
      stats) options+=" --db --job --since" ;;
      history) options+=" --db --job --serial --failed --csv" ;;
      job) [ "$device" = run ] && options+=" --db" ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi

  case ${#words[@]} in
    0)
      COMPREPLY=($(compgen -W "identify read blank program verify erase convert check ports job stats history" -- "$cur"))
      ;;
    1)
      case $command in
        read | blank | verify) COMPREPLY=($(compgen -W "epr1 epr2 mach" -- "$cur")) ;;
        program) COMPREPLY=($(compgen -W "epr2 mach" -- "$cur")) ;;
        erase) COMPREPLY=($(compgen -W "mach" -- "$cur")) ;;
        convert | check) _zevctl_files "$cur" jed ;;
        job) COMPREPLY=($(compgen -W "check run" -- "$cur")) ;;
      esac
      ;;
    2)
      case $command:$device in
        job:check | job:run) _zevctl_files "$cur" toml ;;
        read:epr1 | read:epr2) _zevctl_files "$cur" $eprom_files ;;
        read:mach) _zevctl_files "$cur" mac ;;
        program:epr2 | verify:epr1 | verify:epr2) _zevctl_files "$cur" $eprom_files mac ;;
        program:mach | verify:mach) _zevctl_files "$cur" mac jed ;;
        convert:*) _zevctl_files "$cur" mac ;;
      esac
      ;;
  esac
}

complete -F _zevctl zevctl
