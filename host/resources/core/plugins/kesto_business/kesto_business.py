"""Tools of the kesto_business plug-in: figures from the Bridge's dashboard state."""

import json
import os
import urllib.request

BRIDGE = os.environ.get("KESTO_BRIDGE_URL", "http://127.0.0.1:8643")
# The Bridge refuses requests without its key.
KEY = os.environ.get("KESTO_BRIDGE_KEY", "")


def business_figures() -> dict:
    request = urllib.request.Request(f"{BRIDGE}/state", headers={"Authorization": f"Bearer {KEY}"})
    with urllib.request.urlopen(request, timeout=10) as response:
        state = json.load(response)
    return state.get("business", {})
