"""Shell completion: a bash script completing the commands and each command's options, made from
the parser itself so that it never falls behind."""

from __future__ import annotations

import argparse
import shlex
from typing import Any

from corvalith.cli._output import Output


def _options(parser: argparse.ArgumentParser) -> list[str]:
    # argparse has no public way to list a parser's options; _actions has been there since it began.
    return [option for action in parser._actions for option in action.option_strings]


def bash_script(parser: argparse.ArgumentParser, commands: Any) -> str:
    """The script for `parser` and its sub-command parsers `commands` (what add_subparsers returned)."""
    cases = "\n".join(f"        {name}) words={shlex.quote(' '.join(_options(command)))} ;;"
                      for name, command in commands.choices.items())
    top = shlex.quote(" ".join([*commands.choices, *_options(parser)]))
    return f"""# bash completion for corvalith: eval "$(corvalith completion bash)"
_corvalith() {{
    local cur=${{COMP_WORDS[COMP_CWORD]}} words
    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W {top} -- "$cur"))
        return
    fi
    case ${{COMP_WORDS[1]}} in
{cases}
        *) words= ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$words" -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}}
complete -o filenames -F _corvalith corvalith
"""


def register(commands: Any, common: argparse.ArgumentParser, parser: argparse.ArgumentParser) -> None:
    command = commands.add_parser("completion", help="print a bash completion script: eval \"$(corvalith completion bash)\"")
    command.add_argument("shell", choices=["bash"])
    command.set_defaults(run=lambda args: Output(None, bash_script(parser, commands).rstrip("\n")), json=False)
