#!/usr/bin/python3
"""An SMTP server on a free loopback port for the tests: prints its port on the first line of
its output, then keeps each message it accepts as <folder>/<n>.eml, the envelope's sender and
recipients in two headers before the message itself."""
import asyncio
import os
import sys

from aiosmtpd.smtp import SMTP


class Keep:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        path = os.path.join(self.folder, "%d.eml" % self.count)
        with open(path + ".part", "wb") as f:
            f.write(b"X-Envelope-From: " + envelope.mail_from.encode() + b"\n")
            f.write(b"X-Envelope-To: " + ",".join(envelope.rcpt_tos).encode() + b"\n")
            f.write(envelope.original_content)
        os.rename(path + ".part", path)
        return "250 OK"


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    loop = asyncio.new_event_loop()
    handler = Keep(folder)
    server = loop.run_until_complete(
        loop.create_server(lambda: SMTP(handler), "127.0.0.1", 0))
    print(server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


main()
