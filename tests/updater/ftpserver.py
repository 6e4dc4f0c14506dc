# A loopback FTP server for the updater's tests (pyftpdlib), serving one folder.
#
#   ftpserver.py <folder> <password> <command log>
#
# Prints "<port> <slow port>" once it listens. Accounts (both with <password>):
# "updater", and "nosize", to whom SIZE is refused. The slow port serves at
# 512 KB/s, for tests that stop a transfer midway. Every REST command that
# arrives is appended to the command log.
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.ioloop import IOLoop
from pyftpdlib.servers import FTPServer

root, password, log = sys.argv[1], sys.argv[2], sys.argv[3]
authorizer = DummyAuthorizer()
for user in ("updater", "nosize"):
    authorizer.add_user(user, password, root, perm="elr")


class Handler(FTPHandler):
    def ftp_SIZE(self, path):
        if self.username == "nosize":
            self.respond("502 Command not implemented.")
            return
        return super().ftp_SIZE(path)

    def ftp_REST(self, line):
        with open(log, "a") as f:
            f.write("REST %s\n" % line)
        return super().ftp_REST(line)


Handler.authorizer = authorizer


class SlowDTP(ThrottledDTPHandler):
    write_limit = 512 * 1024


class SlowHandler(Handler):
    dtp_handler = SlowDTP


loop = IOLoop()
fast = FTPServer(("127.0.0.1", 0), Handler, ioloop=loop)
slow = FTPServer(("127.0.0.1", 0), SlowHandler, ioloop=loop)
print(fast.socket.getsockname()[1], slow.socket.getsockname()[1], flush=True)
fast.serve_forever(handle_exit=True)
