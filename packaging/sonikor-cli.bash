# Bash completion of sonikor-cli: its commands, each command's options, MP3 files and folders.

_sonikor_cli()
{
    local cur prev words cword
    _init_completion || return

    if ((cword == 1)); then
        COMPREPLY=($(compgen -W 'probe suggest rename --help --version' -- "$cur"))
        return
    fi

    local options
    case ${words[1]} in
        probe) options='--all-versions --json --help --' ;;
        suggest) options='--settings --key --all-versions --jobs --json --help --' ;;
        rename) options='--settings --key --all-versions --jobs --dry-run --json --help --' ;;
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
        --settings)
            _filedir
            return
            ;;
        --key)
            return  # free text
            ;;
        --jobs)
            return  # a number
            ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    # Folders are searched for MP3 files, so both are offered.
    _filedir '[mM][pP]3'
} &&
    complete -F _sonikor_cli sonikor-cli
