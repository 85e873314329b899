"""The ``corvalith`` command: every capability of the package from the shell.

Each command prints readable text, or with --json its result as one line of JSON. A failure is
one line on standard error and exit status 1; a mistake in the command line is one line and exit
status 2.
"""

from __future__ import annotations

import argparse
import os
import sys
from collections.abc import Sequence

from corvalith import InternalFault
from corvalith.cli import (
    _completion, _dask_commands, _material_commands, _parsing, _protein_commands, _registry_commands,
)
from corvalith.cli._output import Output, as_json, error_message

FAILURE = 1
INTERRUPTED = 130  # the shell's status for a process ended by Ctrl-C


def build_parser() -> _parsing.Parser:
    parser = _parsing.Parser(
        prog="corvalith", description="Material and biological datasheets: look up, sample, export, bake, "
        "search alloys and work with protein backbones.")
    parser.add_argument("--version", action="version", version=_registry_commands.version_text())
    common = _parsing.Parser(add_help=False)
    common.add_argument("--json", action="store_true", help="print the result as JSON")
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND", parser_class=_parsing.Parser)
    for module in (_registry_commands, _material_commands, _dask_commands, _protein_commands):
        module.register(commands, common)
    _completion.register(commands, common, parser)
    for command in set(commands.choices.values()):
        command.set_defaults(parser=command)
    return parser


def _print(output: Output, as_data: bool) -> None:
    text = as_json(output.data) if as_data else output.text
    if text:
        print(text)
    sys.stdout.flush()  # a closed pipe shows here, inside main, not at interpreter exit


def main(argv: Sequence[str] | None = None) -> int:
    parser = build_parser()
    args = parser.parse_args(_parsing.joined_negative_values(sys.argv[1:] if argv is None else argv))
    try:
        output = args.run(args)
        _print(output, args.json)
    except _parsing.UsageError as error:
        args.parser.error(str(error))
    except BrokenPipeError:
        # The reader went away (`corvalith list | head -1`): stop quietly, and keep the
        # interpreter from failing again when it flushes stdout at exit.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return FAILURE
    except KeyboardInterrupt:
        print("corvalith: interrupted", file=sys.stderr)
        return INTERRUPTED
    except (InternalFault, Exception) as error:
        kind = "internal fault" if isinstance(error, InternalFault) else "error"
        print(f"corvalith: {kind}: {error_message(error)}", file=sys.stderr)
        return FAILURE
    if output.problem is not None:
        print(f"corvalith: {output.problem}", file=sys.stderr)
        return FAILURE
    return 0
