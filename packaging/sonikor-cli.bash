# Bash completion of sonikor-cli: its commands, each command's options and their values, MP3
# files and folders, and the runs that undo takes.

_sonikor_cli()
{
    local cur prev words cword
    _init_completion -s || return

    if ((cword == 1)); then
        COMPREPLY=($(compgen -W 'probe suggest rename undo runs --help --version' -- "$cur"))
        return
    fi

    local listing='--settings --key --target --in-place --recursive --no-recursive --all-versions --portable-names --codepage --files-from --null -0 --jobs'
    local options
    case ${words[1]} in
        probe) options='--all-versions --codepage --json --help --' ;;
        suggest) options="$listing --json --help --" ;;
        rename) options="$listing --dry-run -n --json --help --" ;;
        undo) options='--dry-run -n --json --help' ;;
        runs) options='--json --help' ;;
        *) return ;;
    esac

    # After "--" every word is a path.
    local i
    for ((i = 2; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
            _filedir '[mM][pP]3'
            return
        fi
    done

    case $prev in
        --settings | --files-from)
            _filedir
            return
            ;;
        --target)
            _filedir -d
            return
            ;;
        --codepage)
            COMPREPLY=($(compgen -W '874 932 936 949 950 1250 1251 1252 1253 1254 1255 1256 1257 1258' -- "$cur"))
            return
            ;;
        --key | --jobs)
            return  # free text, a number
            ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case ${words[1]} in
        undo)
            # The runs that have a journal, newest first as `sonikor-cli runs` lists them.
            local state=${XDG_STATE_HOME:-}
            [[ $state == /* ]] || state=$HOME/.local/state
            local runs=("$state"/sonikor/runs/*.jsonl)
            [[ -e ${runs[0]} ]] || return
            runs=("${runs[@]##*/}")
            COMPREPLY=($(compgen -W "${runs[*]%.jsonl}" -- "$cur"))
            ;;
        runs) ;;
        *)
            # Folders are searched for MP3 files, so both are offered.
            _filedir '[mM][pP]3'
            ;;
    esac
} &&
    complete -F _sonikor_cli sonikor-cli
