// The page's worker: it holds the WebAssembly core and scans one map at a time, so the
// page stays responsive however long a map takes. It runs after the core's loader
// (QuorvellCore) in the same script.
//
// Messages in:  {type: "init", wasm}                      the core's bytes
//               {type: "scan", id, display, file, reason} a map: both scans (with a
//                                                         reason: it cannot be read)
//               {type: "script", id, mapKey, file, line, around}
//                                                         the script around a line
// Messages out: {type: "ready", headers} | {type: "failed", error}
//               {type: "scanned", id, window, deep, timing}
//               {type: "script", id, name, first, lines} | {type: "script", id, error}
// A scan's `window` and `deep` are the core's descriptions (WebCore.cpp), parsed.
"use strict";

let core = null;
let wasmBytes = null;
const MAP_PATH = "/map";
// The archive reader opens no map file larger than this (storm/Archive.h); such a file
// is not read into memory at all.
const MAX_MAP_BYTES = 0x40000000;

// Scripts already read, by map key: the last few, for clicks on lines of the same map.
const scripts = new Map();
const SCRIPTS_KEPT = 3;

async function startCore() {
  core = await QuorvellCore({
    wasmBinary: wasmBytes,
    print: () => {},
    printErr: () => {},
  });
}

function withText(text, use) {
  const size = core.lengthBytesUTF8(text) + 1;
  const pointer = core._malloc(size);
  if (pointer === 0) throw new Error("out of memory");
  try {
    core.stringToUTF8(text, pointer, size);
    return use(pointer);
  } finally {
    core._free(pointer);
  }
}

// Takes a text the core handed over, parsed as JSON.
function takeDescription(pointer) {
  if (pointer === 0) throw new Error("out of memory");
  try {
    return JSON.parse(core.UTF8ToString(pointer));
  } finally {
    core._quorvell_release(pointer);
  }
}

function scanFile(display, deep) {
  return withText(MAP_PATH, (path) =>
    withText(display, (name) => takeDescription(core._quorvell_scan(path, name, deep ? 1 : 0))));
}

function unreadable(display, reason, deep) {
  return withText(display, (name) =>
    withText(reason, (why) => takeDescription(core._quorvell_unreadable(name, why, deep ? 1 : 0))));
}

// Both views' descriptions of a map that cannot be read, for `why`.
function unreadableMap(id, display, why, timing) {
  return { id, window: unreadable(display, why, false), deep: unreadable(display, why, true), timing };
}

function reasonOf(error) {
  const text = error && error.message ? error.message : String(error);
  return text || "the file cannot be read";
}

// Runs `use` with the map's bytes in the core's file system, and removes them after.
function withMapFile(bytes, use) {
  // The file system keeps the bytes as they are, without a copy.
  core.FS.writeFile(MAP_PATH, new Uint8Array(bytes), { canOwn: true });
  try {
    return use();
  } finally {
    core.FS.unlink(MAP_PATH);
  }
}

async function scan({ id, display, file, reason }) {
  const timing = {};
  let bytes;
  const started = performance.now();
  const why = reason || (file.size > MAX_MAP_BYTES ? "larger than 1 GiB, more than any map can be" : "");
  if (why) {
    return unreadableMap(id, display, why, timing);
  }
  try {
    bytes = await file.arrayBuffer();
  } catch (error) {
    return unreadableMap(id, display, reasonOf(error), timing);
  }
  timing.readMs = performance.now() - started;
  try {
    return withMapFile(bytes, () => {
      let mark = performance.now();
      const asWindow = scanFile(display, false);
      timing.windowMs = performance.now() - mark;
      mark = performance.now();
      const deep = scanFile(display, true);
      timing.deepMs = performance.now() - mark;
      return { id, window: asWindow, deep, timing };
    });
  } catch (error) {
    // The core stopped (a trap, or memory it could not grow): this map is unreadable,
    // and a fresh core takes the maps after it.
    const cause = "the scan stopped: " + reasonOf(error);
    await startCore();
    return unreadableMap(id, display, cause, timing);
  }
}

async function readScript(key, file) {
  if (scripts.has(key)) {
    const kept = scripts.get(key);
    scripts.delete(key);
    scripts.set(key, kept); // now the most recent
    return kept;
  }
  const bytes = await file.arrayBuffer();
  const script = withMapFile(bytes, () => {
    if (withText(MAP_PATH, (path) => core._quorvell_read_script(path)) === 0) {
      return null;
    }
    const data = core._quorvell_script_data();
    const size = core._quorvell_script_size();
    const text = new TextDecoder("utf-8").decode(core.HEAPU8.subarray(data, data + size));
    // Line breaks as the deep scan counts them: LF, CR LF, and a CR alone.
    return { name: core.UTF8ToString(core._quorvell_script_name()), lines: text.split(/\r\n|\r|\n/) };
  });
  if (script === null) throw new Error("the map holds no script");
  scripts.set(key, script);
  if (scripts.size > SCRIPTS_KEPT) scripts.delete(scripts.keys().next().value);
  return script;
}

async function excerpt({ id, mapKey, file, line, around }) {
  try {
    const script = await readScript(mapKey, file);
    const first = Math.max(1, line - around);
    const last = Math.min(script.lines.length, line + around);
    return { id, name: script.name, first, lines: script.lines.slice(first - 1, last) };
  } catch (error) {
    return { id, error: reasonOf(error) };
  }
}

// One message at a time: a scan's answer goes out before the next message is taken.
let queue = Promise.resolve();
self.onmessage = (event) => {
  const message = event.data;
  queue = queue.then(async () => {
    if (message.type === "init") {
      wasmBytes = new Uint8Array(message.wasm);
      try {
        await startCore();
        // The csv header rows, as the core writes them, for exports of no rows.
        const headers = { window: unreadable("", "", false).header, deep: unreadable("", "", true).header };
        self.postMessage({ type: "ready", headers });
      } catch (error) {
        self.postMessage({ type: "failed", error: reasonOf(error) });
      }
    } else if (message.type === "scan") {
      self.postMessage({ type: "scanned", ...(await scan(message)) });
    } else if (message.type === "script") {
      self.postMessage({ type: "script", ...(await excerpt(message)) });
    }
  });
};
