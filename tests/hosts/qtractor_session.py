#!/usr/bin/env python3
"""Helpers of qtractor_test.sh (standard library only).

  make OUT.qtr MODULE         a session with one audio track, monitored (its input runs through its
                              plug-ins whether or not the transport rolls), with Korvel (CLAP, from
                              MODULE) on it
  plugin SESSION.qtr STATE PARAMS
                              Korvel's state and parameter values as Qtractor saved them: the state
                              blob, decoded, to STATE; one "index name value" line per parameter, in
                              index order, to PARAMS
"""
import base64
import os
import sys
import xml.etree.ElementTree as ET

SESSION = """<!DOCTYPE qtractorSession>
<session name="{name}" version="Qtractor 0.9.31">
 <properties>
  <directory>{directory}</directory>
  <sample-rate>48000</sample-rate>
  <tempo>120</tempo>
  <ticks-per-beat>960</ticks-per-beat>
  <beats-per-bar>4</beats-per-bar>
  <beat-divisor>2</beat-divisor>
 </properties>
 <devices>
  <audio-engine>
   <audio-bus name="Master" mode="duplex">
    <channels>2</channels>
    <auto-connect>1</auto-connect>
   </audio-bus>
  </audio-engine>
 </devices>
 <tracks>
  <track name="Track 1" type="audio">
   <properties>
    <input-bus>Master</input-bus>
    <output-bus>Master</output-bus>
   </properties>
   <state>
    <monitor>1</monitor>
   </state>
   <plugins>
    <plugin type="CLAP">
     <filename>{module}</filename>
     <index>0</index>
     <label>Korvel</label>
     <activated>1</activated>
    </plugin>
   </plugins>
  </track>
 </tracks>
</session>
"""


def make(out, module):
    directory = os.path.dirname(os.path.abspath(out))
    name = os.path.splitext(os.path.basename(out))[0]
    with open(out, "w") as f:
        f.write(SESSION.format(name=name, directory=directory, module=module))


def plugin(session, state_out, params_out):
    plugins = [p for p in ET.parse(session).iter("plugin") if p.get("type") == "CLAP"]
    if len(plugins) != 1:
        sys.exit(f"{session}: {len(plugins)} CLAP plug-ins, wanted Korvel alone")
    states = [c for c in plugins[0].iter("config") if c.get("key") == "state"]
    if len(states) != 1 or not (states[0].text or "").strip():
        sys.exit(f"{session}: no state saved for Korvel")
    with open(state_out, "wb") as f:
        f.write(base64.b64decode("".join(states[0].text.split())))
    params = {int(p.get("index")): (p.get("name"), p.text) for p in plugins[0].iter("param")}
    with open(params_out, "w") as f:
        for i in sorted(params):
            f.write(f"{i} {params[i][0]} {params[i][1]}\n")


if __name__ == "__main__":
    if sys.argv[1] == "make" and len(sys.argv) == 4:
        make(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "plugin" and len(sys.argv) == 5:
        plugin(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        sys.exit(__doc__)
