# bash completion for tarnwort-cli
_tarnwort_cli() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    case $prev in
        --in | -i | --out | -o | --key-file)
            COMPREPLY=($(compgen -f -- "$cur"))
            compopt -o filenames 2>/dev/null
            return
            ;;
        --key-fd)
            return
            ;;
    esac
    local word command= given=" "
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        case $word in
            encrypt | decrypt) command=$word ;;
            -*) given+="${word%%=*} " ;;
        esac
    done
    if [[ -z $command && $cur != -* ]]; then
        COMPREPLY=($(compgen -W "encrypt decrypt" -- "$cur"))
        return
    fi
    if [[ $cur != -* ]]; then
        COMPREPLY=($(compgen -f -- "$cur"))  # the input file as a plain argument
        compopt -o filenames 2>/dev/null
        return
    fi
    # Each option once; those that exclude one another go once one of them is given.
    local options="--in --out --key-file --key-fd --binary --unsealed --raw --shown --version --help"
    [[ $command == decrypt ]] && options+=" --sealed-only"
    local offered=() option
    for option in $options; do
        [[ $given == *" $option "* ]] && continue
        case $option in
            -i | --in) [[ $given == *" -i "* || $given == *" --in "* ]] && continue ;;
            -o | --out) [[ $given == *" -o "* || $given == *" --out "* ]] && continue ;;
            --raw | --shown | --unsealed)
                [[ $given == *" --raw "* || $given == *" --shown "* || $given == *" --unsealed "* ]] && continue ;;
            --key-file | --key-fd)
                [[ $given == *" --key-file "* || $given == *" --key-fd "* ]] && continue ;;
        esac
        offered+=("$option")
    done
    [[ $given == *" --sealed-only "* || $given == *" --nur-versiegelt "* ]] && offered=(${offered[@]/--sealed-only})
    COMPREPLY=($(compgen -W "${offered[*]}" -- "$cur"))
}
complete -F _tarnwort_cli tarnwort-cli
