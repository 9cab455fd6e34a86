"""Tools of the kesto_business plug-in: figures from the Bridge's dashboard state."""

import json
import os
import urllib.request

BRIDGE = os.environ.get("KESTO_BRIDGE_URL", "http://127.0.0.1:8643")


def business_figures() -> dict:
    with urllib.request.urlopen(f"{BRIDGE}/state", timeout=10) as response:
        state = json.load(response)
    return state.get("business", {})
