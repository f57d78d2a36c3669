# bash completion for lcdtool: commands, their options, and module names from ./data.zip.

# The word as the shell will pass it: quotes removed, backslash escapes resolved. The word being
# completed may still have an open quote.
_lcdtool_dequote() {
    local word=$1 out= quote= c i
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [[ $quote == "'" ]]; then
            if [[ $c == "'" ]]; then quote=; else out+=$c; fi
        elif [[ $quote == '"' ]]; then
            if [[ $c == '"' ]]; then
                quote=
            elif [[ $c == '\' && ${word:i+1:1} == [\$\`\"\\] ]]; then
                out+=${word:i+1:1}
                ((i++))
            else
                out+=$c
            fi
        elif [[ $c == "'" || $c == '"' ]]; then
            quote=$c
        elif [[ $c == '\' ]]; then
            out+=${word:i+1:1}
            ((i++))
        else
            out+=$c
        fi
    done
    printf '%s' "$out"
}

# Every module of ./data.zip as CATEGORY\MODULE, one per line, from lcdtool catalogue: a category
# line, its modules indented by two blanks below it (the closing "first:" line is no module).
_lcdtool_modules() {
    local tool=$1 category= line
    local -a lines
    [[ -f data.zip ]] || return
    mapfile -t lines < <("$tool" catalogue data.zip 2>/dev/null)
    for line in "${lines[@]}"; do
        if [[ $line == "  "* ]]; then
            printf '%s\n' "$category\\${line:2}"
        else
            category=$line
        fi
    done
}

_lcdtool_files() {
    if declare -F _filedir >/dev/null; then
        _filedir "$@"
    else
        compopt -o filenames 2>/dev/null
        local IFS=$'\n'
        COMPREPLY+=($(compgen -f -- "$(_lcdtool_dequote "$cur")"))
    fi
}

_lcdtool() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local tool
    tool=$(_lcdtool_dequote "${COMP_WORDS[0]}")
    tool=${tool/#\~/$HOME}
    COMPREPLY=()

    local commands="trace play port show diagnose check catalogue list extract"
    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi
    local command=${COMP_WORDS[1]}

    case $prev in
        --module)
            # Readline quotes the blanks and the backslash of the names it inserts.
            compopt -o filenames 2>/dev/null
            local typed module
            typed=$(_lcdtool_dequote "$cur")
            typed=${typed//\//\\}
            while IFS= read -r module; do
                [[ $module == "$typed"* ]] && COMPREPLY+=("$module")
            done < <(_lcdtool_modules "$tool")
            return
            ;;
        --rom)
            COMPREPLY=($(compgen -W "A00 A02 RU" -- "$cur"))
            return
            ;;
        --wiring)
            COMPREPLY=($(compgen -W "E=C0,RW=C1,RS=C2 E=C0,RW=C1,RS=C2,E2=C3" -- "$cur"))
            return
            ;;
        --port)
            COMPREPLY=($(compgen -G "/dev/parport[0-9]*" | grep -F -- "$cur"))
            return
            ;;
        --proc | --dev)
            _lcdtool_files -d
            return
            ;;
        --png)
            _lcdtool_files png
            return
            ;;
        --fault)
            # The names as the tool lists them, E2's included.
            COMPREPLY=($(compgen -W "$("$tool" diagnose --wiring E=C0,RW=C1,RS=C2,E2=C3 --list 2>/dev/null | cut -d: -f1)" -- "$cur"))
            return
            ;;
        --colour)
            COMPREPLY=($(compgen -W "yellow-green green blue black red amber grey white" -- "$cur"))
            return
            ;;
        --base | --size | --bus-ns | --jobs)
            return
            ;;
    esac

    local options
    case $command in
        trace) options="--base --module --clear --help" ;;
        play) options="--module --clear --port --proc --dev --help" ;;
        port) options="--port --proc --dev --help" ;;
        show) options="--size --rom --wiring --bus-ns --png --colour --strict --module --clear --help" ;;
        diagnose) options="--size --rom --wiring --fault --list --module --clear --help" ;;
        check) options="--jobs --robust --help" ;;
        catalogue | list | extract) options="--help" ;;
        *) return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $command in
        trace | play | show | diagnose) _lcdtool_files ;;
        check) _lcdtool_files zip ;;  # after --jobs N too
        catalogue | list | extract)
            # The archive comes first; what follows it is a mask or a name inside it.
            ((COMP_CWORD == 2)) && _lcdtool_files zip
            ;;
    esac
} &&
    complete -F _lcdtool lcdtool
