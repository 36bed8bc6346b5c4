#!/usr/bin/env python3
"""Corrects the triples JUCE 7's LV2 manifest helper writes wrongly.

Run on the bundle folder right after the helper. Each correction says what
the helper writes and why it is wrong; a correction that finds nothing to
correct fails the build, so a changed helper is noticed rather than shipped.
"""

import re
import sys
from pathlib import Path


class NotFound(Exception):
    pass


def replace_once(text, pattern, replacement, what, flags=0):
    result, count = re.subn(pattern, replacement, text, count=1, flags=flags)
    if count != 1:
        raise NotFound(what)
    return result


def parameter_blocks(text):
    """Each "plug:x a lv2:Parameter" description: (start, end) in the text."""
    for match in re.finditer(r"^plug:\S+\n\ta lv2:Parameter ;\n.*?\.\n", text, flags=re.M | re.S):
        yield match.start(), match.end()


def number(value, integer):
    """A Turtle number literal of the parameter's own kind: a decimal (with its
    point) for a float, an integer otherwise; the helper writes 96 for 96.0,
    which a host that checks the literal against the range does not take."""
    value = float(value)
    if integer:
        return "%d" % round(value)
    return repr(value) if not value.is_integer() else "%.1f" % value


def correct_parameter(block):
    # lv2:portProperty belongs to ports; on a patch parameter it is invalid.
    # The helper marks a choice "enumeration" and a switch also "toggled":
    # the value type the range names says both validly, and hosts read it
    # (Ardour shows a boolean as a switch and steps an integer through whole
    # values; a host that reads a parameter's scale points offers them as a
    # menu).
    properties = re.search(r"\tlv2:portProperty ([^\n]*);\n", block)
    kind = "Float"
    if properties:
        kind = "Bool" if "lv2:toggled" in properties.group(1) else "Int"
        block = block.replace(properties.group(0), "")
    block = replace_once(block, r"\trdfs:range atom:Float ;", "\trdfs:range atom:%s ;" % kind,
                         "a parameter's value type")
    for key in ("default", "minimum", "maximum"):
        block = replace_once(block, r"(\tlv2:%s )(\S+)" % key,
                             lambda m: m.group(1) + number(m.group(2), kind != "Float"),
                             "a parameter's lv2:%s" % key)

    # The helper writes the scale points as normalised values (0, 0.5, 1)
    # while the parameter's range is the plain one (0..2): a host's menu
    # would set a value other than the one it shows. The ranges of stepped
    # parameters are linear, so the plain value is min + v * (max - min).
    low = re.search(r"\tlv2:minimum (\S+)", block)
    high = re.search(r"\tlv2:maximum (\S+)", block)
    if low and high:
        lo, hi = float(low.group(1)), float(high.group(1))

        def plain(match):
            return "rdf:value %s ;" % number(lo + float(match.group(1)) * (hi - lo), kind != "Float")

        block = re.sub(r"rdf:value (\S+) ;", plain, block)
    return block


def correct_dsp(text):
    corrected, last = [], 0
    for start, end in parameter_blocks(text):
        corrected.append(text[last:start])
        corrected.append(correct_parameter(text[start:end]))
        last = end
    if last == 0:
        raise NotFound("parameter descriptions")
    corrected.append(text[last:])
    text = "".join(corrected)

    # doap:maintainer and doap:release describe a doap:Project, which an
    # lv2:Plugin is not: they move to the project the plug-in names. The
    # maintainer's homepage and mailbox are empty IRIs (no website or e-mail
    # is set), which resolve to the file's own path: they go.
    maintainer = re.search(r"\tdoap:maintainer \[\n(.*?)\t\] ;\n", text, flags=re.S)
    release = re.search(r"\tdoap:release \[\n(.*?)\t\] ;\n", text, flags=re.S)
    name = re.search(r"\tdoap:name (\"[^\"]*\") ;\n", text)
    if not (maintainer and release and name):
        raise NotFound("doap:maintainer, doap:release and doap:name of the plug-in")
    person = re.sub(r"\t\tfoaf:(homepage|mbox) <> ;\n", "", maintainer.group(1))
    text = text.replace(maintainer.group(0), "\tlv2:project plug:project ;\n")
    text = text.replace(release.group(0), "")

    project = ("plug:project\n\ta doap:Project ;\n\tdoap:name %s ;\n"
               "\tdoap:maintainer [\n%s\t] ;\n\tdoap:release [\n%s\t] .\n\n"
               % (name.group(1), person, release.group(1)))
    return replace_once(text, r"^(<[^>\n]+>\n\tui:ui )", project.replace("\\", "\\\\") + r"\1",
                        "the plug-in's description", flags=re.M)


def correct_ui(text):
    # ui:noUserResize is a feature, not extension data.
    text = replace_once(text, r"(\tlv2:extensionData\n(?:\t\t[^\n]*,\n)*?)\t\tui:noUserResize ,\n", r"\1",
                        "ui:noUserResize among the extension data")
    # opts:interface is extension data (listed there already), not a feature.
    return replace_once(text, r"(\tlv2:optionalFeature\n(?:\t\t[^\n]*,\n)*?)\t\topts:interface ,\n", r"\1",
                        "opts:interface among the optional features")


def correct_manifest(text):
    # The helper labels the preset of the one program with the program's
    # name, which is empty: hosts would list a preset without a name.
    text = replace_once(text, r"(\ta pset:Preset ;\n(?:\t[^\n]*\n)*?\trdfs:label )\"\" ;", r'\1"Default" ;',
                        "unnamed preset")

    # The preset's state holds a program index under a property of the
    # plug-in's that no file defines.
    program = re.search(r"state:state \[ <([^>]+:Program)> ", text)
    if not program:
        raise NotFound("the preset's program property")
    text = replace_once(text, r"^(@prefix rdfs: )", "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n\\1",
                        "the rdfs prefix", flags=re.M)
    return text + ("<%s>\n\ta rdf:Property ;\n\trdfs:label \"Program\" ;\n"
                   "\trdfs:comment \"Index of the program a preset selects.\" ;\n"
                   "\trdfs:range xsd:int .\n" % program.group(1))


def main(bundle):
    folder = Path(bundle)
    for name, correct in (("manifest.ttl", correct_manifest), ("dsp.ttl", correct_dsp), ("ui.ttl", correct_ui)):
        path = folder / name
        try:
            path.write_text(correct(path.read_text(encoding="utf-8")), encoding="utf-8")
        except NotFound as missing:
            sys.exit("%s: found no %s to correct" % (path, missing))
        except OSError as error:
            sys.exit("%s: %s" % (path, error))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: correct-lv2-ttl.py <bundle folder>")
    main(sys.argv[1])
