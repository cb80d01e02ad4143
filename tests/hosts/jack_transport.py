"""Watches the JACK transport of the server named by JACK_DEFAULT_SERVER, through libjack.

  jack_transport.py rolling SECONDS   exits 0 if the transport rolls (waiting 5 s at most for it to
                                      start) and its frame advances by at least half the frames of
                                      SECONDS while it is watched
"""
import ctypes
import sys
import time

jack = ctypes.CDLL("libjack.so.0")
jack.jack_client_open.restype = ctypes.c_void_p
jack.jack_client_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
jack.jack_client_close.argtypes = [ctypes.c_void_p]
jack.jack_get_sample_rate.argtypes = [ctypes.c_void_p]
jack.jack_transport_query.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
jack.jack_get_current_transport_frame.restype = ctypes.c_uint32
jack.jack_get_current_transport_frame.argtypes = [ctypes.c_void_p]
JackNoStartServer = 0x01
JackTransportRolling = 1

if sys.argv[1:2] != ["rolling"] or len(sys.argv) != 3:
    sys.exit(__doc__)
seconds = float(sys.argv[2])
status = ctypes.c_int(0)
client = jack.jack_client_open(b"korvel-check", JackNoStartServer, ctypes.byref(status))
if not client:
    sys.exit(f"cannot reach the JACK server (status {status.value:#x})")
try:
    rate = jack.jack_get_sample_rate(client)
    for _ in range(100):  # the transport may take a moment to start
        if jack.jack_transport_query(client, None) == JackTransportRolling:
            break
        time.sleep(0.05)
    start = jack.jack_get_current_transport_frame(client)
    time.sleep(seconds)
    state = jack.jack_transport_query(client, None)
    moved = jack.jack_get_current_transport_frame(client) - start
finally:
    jack.jack_client_close(client)
print(f"transport {'rolling' if state == JackTransportRolling else f'state {state}'}, "
      f"{moved} frames in {seconds:g} s at {rate} Hz")
sys.exit(0 if state == JackTransportRolling and moved >= seconds * rate / 2 else 1)
