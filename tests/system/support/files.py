"""A file a test overwrites as a side effect, put back as it was afterwards (or removed when
there was none): build/install_manifest.txt, which every `cmake --install` rewrites and the
README's removal command reads, so that a user's own (of an install to ~/.local, say)
survives the tests."""

from contextlib import contextmanager
from pathlib import Path


@contextmanager
def kept(path):
    path = Path(path)
    saved = path.read_bytes() if path.exists() else None
    try:
        yield path
    finally:
        if saved is not None:
            path.write_bytes(saved)
        else:
            path.unlink(missing_ok=True)
