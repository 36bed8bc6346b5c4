"""What the import measures share: which fold of the cross-validation a piece belongs to.

A piece's fold is a stable hash of its path relative to its reference folder,
modulo the number of folds, so that a measuring script and a fitting script
agree on it without sharing any list, and a piece never changes fold when
others are added. Paths are written with forward slashes and no leading
"./": "lieder/Schubert_D911_01" (a When-in-Rome piece's folder), "bps/12" (a
sonata movement), "folk/<tune file name>", "jazz/<chart name>".
"""
import zlib

FOLDS = 5


def fold_of(relative_path, folds=FOLDS):
    """The fold (0..folds-1) a piece is held out in: CRC-32 of its UTF-8 path, modulo folds."""
    path = str(relative_path).replace("\\", "/").strip("/")
    if path.startswith("./"):
        path = path[2:]
    return zlib.crc32(path.encode("utf-8")) % folds


def fold_weights(folder, fold):
    """The weights file fitted without the given fold's pieces."""
    from pathlib import Path
    return Path(folder) / f"fold-{fold}.weights"
