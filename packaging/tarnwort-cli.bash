# bash completion for tarnwort-cli
_tarnwort_cli() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    case $prev in
        --in | --out | --key-file)
            COMPREPLY=($(compgen -f -- "$cur"))
            compopt -o filenames 2>/dev/null
            return
            ;;
    esac
    local word command=
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        case $word in encrypt | decrypt) command=$word ;; esac
    done
    if [[ -z $command && $cur != -* ]]; then
        COMPREPLY=($(compgen -W "encrypt decrypt" -- "$cur"))
        return
    fi
    COMPREPLY=($(compgen -W "--in --out --key-file --binary --unsealed --raw --shown --help" -- "$cur"))
}
complete -F _tarnwort_cli tarnwort-cli
