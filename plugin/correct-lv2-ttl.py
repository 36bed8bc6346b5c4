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


def number(value):
    """A Turtle decimal literal (with its point), as a port's values are: the
    helper writes 96 for 96.0, an integer literal."""
    value = float(value)
    return repr(value) if not value.is_integer() else "%.1f" % value


def parameter_port(block, index):
    """The control input port, at the given index, that stands for one
    parameter the helper describes."""
    iri = re.match(r"plug:(\S+)\n", block).group(1)
    label = re.search(r"\trdfs:label (\"[^\"]*\") ;", block)
    values = {}
    for key in ("default", "minimum", "maximum"):
        found = re.search(r"\tlv2:%s (\S+)" % key, block)
        if not (label and found):
            raise NotFound("a parameter's label and lv2:%s" % key)
        values[key] = float(found.group(1))

    # The helper marks a choice "enumeration" and a switch also "toggled":
    # on a port hosts show them as a menu and a switch, and step a choice
    # through whole values.
    properties = re.search(r"\tlv2:portProperty ([^\n]*);\n", block)
    kind = "Float"
    if properties:
        kind = "Bool" if "lv2:toggled" in properties.group(1) else "Int"
    port_properties = {"Float": "", "Int": "lv2:integer , lv2:enumeration", "Bool": "lv2:toggled"}[kind]

    # The helper writes the scale points as normalised values (0, 0.5, 1)
    # while the range is the plain one (0..2): a host's menu would set a value
    # other than the one it shows. The ranges of stepped parameters are
    # linear, so the plain value is min + v * (max - min).
    lo, hi = values["minimum"], values["maximum"]
    points = [(lo + float(value) * (hi - lo), text)
              for text, value in re.findall(r"rdfs:label (\"[^\"]*\") ;\s*rdf:value (\S+) ;", block)]

    port = ("\t\ta lv2:InputPort , lv2:ControlPort ;\n"
            "\t\tlv2:index %d ;\n\t\tlv2:symbol \"%s\" ;\n\t\tlv2:name %s ;\n"
            "\t\tlv2:default %s ;\n\t\tlv2:minimum %s ;\n\t\tlv2:maximum %s ;\n"
            % (index, iri, label.group(1), number(values["default"]), number(lo), number(hi)))
    if port_properties:
        port += "\t\tlv2:portProperty %s ;\n" % port_properties
    if points:
        port += "\t\tlv2:scalePoint %s ;\n" % " , ".join(
            "[\n\t\t\trdfs:label %s ;\n\t\t\trdf:value %s ;\n\t\t]" % (text, number(value)) for value, text in points)
    return port


def correct_dsp(text):
    # JUCE describes the parameters only as patch properties (lv2:Parameter,
    # patch:writable and patch:readable), which Ardour and Qtractor start at
    # zero, do not save, and never update from the plug-in. Each becomes a
    # control input port after the helper's ports instead, which the
    # library's own entry point connects to the parameter; the properties go,
    # so hosts show one control for each.
    blocks = list(parameter_blocks(text))
    if not blocks:
        raise NotFound("parameter descriptions")
    index = 1 + max(int(i) for i in re.findall(r"\tlv2:index (\d+) ;", text))
    ports = [parameter_port(text[start:end], index + n) for n, (start, end) in enumerate(blocks)]
    for start, end in reversed(blocks):
        end += 1 if text[end:end + 1] == "\n" else 0
        text = text[:start] + text[end:]
    for header in ("writable", "readable"):
        text = replace_once(text, r"\tpatch:%s\n(\t\tplug:\S+ [,;]\n)+" % header, "", "patch:%s" % header)
    text = replace_once(text, r"\t\] ;\n(\topts:supportedOption)",
                        lambda m: "".join("\t] , [\n" + port for port in ports) + "\t] ;\n" + m.group(1),
                        "the end of the port list")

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


def plugin_version(dsp_text):
    """The plug-in's lv2:minorVersion and lv2:microVersion as the helper
    writes them into the plug-in's description."""
    found = re.search(r"\tlv2:minorVersion (\d+) ;\n\tlv2:microVersion (\d+) ;\n", dsp_text)
    if not found:
        raise NotFound("lv2:minorVersion and lv2:microVersion of the plug-in")
    return found.group(1), found.group(2)


def correct_manifest(text, version):
    # The helper writes the plug-in's version into dsp.ttl only. Hosts that
    # list plug-ins read the manifest, and a host finding one URI in two
    # bundles keeps the newer by these numbers: the manifest carries them too.
    text = replace_once(text, r"(\ta lv2:Plugin ;\n)",
                        r"\1\tlv2:minorVersion %s ;\n\tlv2:microVersion %s ;\n" % version,
                        "the plug-in's entry")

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
    try:
        version = plugin_version((folder / "dsp.ttl").read_text(encoding="utf-8"))
    except NotFound as missing:
        sys.exit("%s: found no %s" % (folder / "dsp.ttl", missing))
    except OSError as error:
        sys.exit("%s: %s" % (folder / "dsp.ttl", error))

    for name, correct in (("manifest.ttl", lambda text: correct_manifest(text, version)), ("dsp.ttl", correct_dsp),
                          ("ui.ttl", correct_ui)):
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
