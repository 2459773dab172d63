// Reading a drop: the files and folders a user drops on the page, or picks, as the
// inputs to scan, each a {path, file} or, when the browser cannot give the file, a
// {path, reason}. Folders are walked for maps as the scanner walks them.
const QuorvellDrop = (() => {
  "use strict";

  function isMapName(name) {
    return /\.w3[xm]$/i.test(name);
  }

  // Paths in the byte order of their UTF-8, the order the scanner walks a folder in.
  function byPath(a, b) {
    const x = Array.from(a.path, (c) => c.codePointAt(0));
    const y = Array.from(b.path, (c) => c.codePointAt(0));
    for (let i = 0; i < Math.min(x.length, y.length); i++) {
      if (x[i] !== y[i]) return x[i] - y[i];
    }
    return x.length - y.length;
  }

  function readEntries(reader) {
    return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
  }

  function fileOf(entry) {
    return new Promise((resolve, reject) => entry.file(resolve, reject));
  }

  function pathOf(entry) {
    return entry.fullPath.replace(/^\//, "");
  }

  // A file of the drop, or, when the browser cannot give it, its path and why.
  async function inputOf(entry) {
    try {
      return { path: pathOf(entry), file: await fileOf(entry) };
    } catch (error) {
      return { path: pathOf(entry), reason: (error && error.message) || "the file cannot be read" };
    }
  }

  // The maps below a dropped folder: every file whose name ends in .w3x or .w3m. A
  // folder that cannot be listed is an input that cannot be read, as in the scanner.
  async function walkFolder(folder, found) {
    const reader = folder.createReader();
    for (;;) {
      let entries;
      try {
        entries = await readEntries(reader);
      } catch (error) {
        found.push({ path: pathOf(folder), reason: (error && error.message) || "the folder cannot be listed" });
        return;
      }
      if (entries.length === 0) return;
      for (const entry of entries) {
        if (entry.isDirectory) await walkFolder(entry, found);
        else if (entry.isFile && isMapName(entry.name)) found.push(await inputOf(entry));
      }
    }
  }

  // A dropped file is scanned whatever its name, as the scanner does with a file it is
  // given; a dropped folder is walked for maps.
  async function inputsOfDrop(dataTransfer) {
    const found = [];
    const entries = Array.from(dataTransfer.items || [])
      .map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null))
      .filter(Boolean);
    if (entries.length === 0) {
      for (const file of dataTransfer.files) found.push({ path: file.name, file });
      return found;
    }
    for (const entry of entries) {
      if (entry.isDirectory) await walkFolder(entry, found);
      else found.push(await inputOf(entry));
    }
    return found;
  }

  return { isMapName, byPath, inputsOfDrop };
})();
