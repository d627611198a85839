"""Opens N kept-alive connections to the launcher, one request each, leaves
them idle and prints the launcher's resident memory (VmRSS, VmHWM) in KiB."""
import socket
import sys
import time

pid, port, count = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
request = f"GET / HTTP/1.1\r\nHost: localhost:{port}\r\n\r\n".encode()

connections = []
for _ in range(count):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(request)
    connections.append(s)

# Read each whole reply so every connection is idle between requests.
for s in connections:
    data = b""
    while b"\r\n\r\n" not in data:
        data += s.recv(65536)
    head, _, body = data.partition(b"\r\n\r\n")
    length = int(next(l for l in head.split(b"\r\n") if l.lower().startswith(b"content-length:")).split(b":")[1])
    while len(body) < length:
        body += s.recv(65536)

time.sleep(0.5)
status = dict(line.split(":", 1) for line in open(f"/proc/{pid}/status") if ":" in line)
print(status["VmRSS"].split()[0], status["VmHWM"].split()[0])
for s in connections:
    s.close()
