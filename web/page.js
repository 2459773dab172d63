// The page: takes maps from a drop or the pickers, has the worker scan them one after
// another, and shows the rows. Nothing here reaches the network; the worker is made
// from this file's own text.
//
// Hooks for tests and scripts: the file inputs #maps and #folder;
// document.body.dataset.state ("loading", "ready", "scanning", "done", "failed");
// window.quorvellExport(format, {deep}) gives the text of an export of the rows shown;
// window.quorvellTimings() gives what each map's scan took in the worker.
(() => {
  "use strict";

  const $ = (id) => document.getElementById(id);
  const { isMapName, byPath, inputsOfDrop } = QuorvellDrop;
  const { cellText, passesFilter, showSpaces } = QuorvellCells;
  const ROWS_PER_PAGE = 1000;
  const LINES_AROUND = 20;
  // The columns every view starts with; a view adds the other fields its records carry.
  const BASE_COLUMNS = {
    window: ["map", "player", "command", "match"],
    deep: ["map", "player", "command", "match", "kind", "function", "line"],
  };
  const STATUS_WORDS = ["ok", "no script", "not a map", "unreadable"];

  // One drop: its maps in order and, per view, every row and the status record of each
  // map. A row: {map (index), record (the parsed jsonl object), jsonl, csv}.
  let drop = emptyDrop();
  let generation = 0; // a newer drop makes the answers for an older one stale
  let view = "window";
  let sort = { key: null, descending: false };
  let shownLimit = ROWS_PER_PAGE;
  let filtered = []; // the rows of the view that pass the filter, in table order

  function emptyDrop() {
    return { maps: [], next: 0, rows: { window: [], deep: [] } };
  }

  function setState(state) {
    document.body.dataset.state = state;
  }

  // ---- the worker ----------------------------------------------------------------

  let worker = null;
  let workerReady = false;
  let headers = { window: "", deep: "" }; // the csv header rows, from the core
  let scriptRequests = new Map();
  let nextScriptRequest = 1;

  function startWorker() {
    const source = $("worker-js").textContent;
    const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
    worker = new Worker(url);
    URL.revokeObjectURL(url);
    worker.onmessage = (event) => onWorkerMessage(event.data);
    worker.onerror = (event) => coreFailed(event.message || "the scanner could not start");
    const base64 = $("core-wasm").textContent.trim();
    const binary = atob(base64);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    worker.postMessage({ type: "init", wasm: bytes.buffer }, [bytes.buffer]);
  }

  function coreFailed(reason) {
    $("core-error").hidden = false;
    $("core-error").textContent = "The scanner could not start in this browser: " + reason;
    setState("failed");
  }

  function onWorkerMessage(message) {
    if (message.type === "ready") {
      workerReady = true;
      headers = message.headers;
      if (drop.maps.length > 0) scanNext();
      else setState("ready");
    } else if (message.type === "failed") {
      coreFailed(message.error);
    } else if (message.type === "scanned") {
      onScanned(message);
    } else if (message.type === "script") {
      const answer = scriptRequests.get(message.id);
      scriptRequests.delete(message.id);
      if (answer) answer(message);
    }
  }

  // ---- taking a drop -------------------------------------------------------------

  function startDrop(inputs) {
    generation++;
    inputs.sort(byPath);
    drop = emptyDrop();
    drop.maps = inputs.map((input, index) => ({
      index,
      display: input.path,
      file: input.file,
      reason: input.reason, // known before reading: why it cannot be read
      scanned: false,
      // Per view: the status record (a map of Lua has no script for the window's scan).
      status: { window: null, deep: null },
      statusLine: { window: "", deep: "" },
      counts: { window: 0, deep: 0 },
      timing: null,
    }));
    sort = { key: null, descending: false };
    shownLimit = ROWS_PER_PAGE;
    $("results").hidden = false;
    $("progress-area").hidden = false;
    render();
    if (drop.maps.length === 0) {
      progress();
      setState("done");
      return;
    }
    setState("scanning");
    progress();
    if (workerReady) scanNext();
  }

  function scanNext() {
    const map = drop.maps[drop.next];
    if (!map) return;
    const id = generation * 1e6 + map.index;
    worker.postMessage({ type: "scan", id, display: map.display, file: map.file, reason: map.reason });
  }

  function addView(map, name, description) {
    const lines = description.jsonl;
    for (let i = 0; i + 1 < lines.length; i++) {
      drop.rows[name].push({ map: map.index, record: JSON.parse(lines[i]), jsonl: lines[i], csv: description.csv[i] });
    }
    map.status[name] = JSON.parse(lines[lines.length - 1]);
    map.statusLine[name] = lines[lines.length - 1];
    map.counts[name] = lines.length - 1;
  }

  function onScanned(message) {
    if (Math.floor(message.id / 1e6) !== generation) return; // an older drop's answer
    const map = drop.maps[message.id % 1e6];
    addView(map, "window", message.window);
    addView(map, "deep", message.deep);
    map.scanned = true;
    map.timing = message.timing;
    drop.next++;
    progress();
    if (drop.next < drop.maps.length) {
      scanNext();
      renderSoon();
    } else {
      render();
      setState("done");
    }
  }

  function progress() {
    const total = drop.maps.length;
    const done = drop.next;
    $("progress").max = Math.max(total, 1);
    $("progress").value = done;
    if (total === 0) $("progress-text").textContent = "No map found in what was dropped.";
    else if (done < total) $("progress-text").textContent = `Scanning ${done + 1} of ${total}: ${drop.maps[done].display}`;
    else $("progress-text").textContent = `Scanned ${total} ${total === 1 ? "map" : "maps"}.`;
  }

  // ---- the maps and their statuses -------------------------------------------------

  function renderMaps() {
    const counts = {};
    const body = $("maps-list").tBodies[0];
    body.textContent = "";
    for (const map of drop.maps) {
      const row = body.insertRow();
      const badge = document.createElement("span");
      const status = map.status[view];
      const word = status ? status.status : "waiting";
      badge.className = "status status-" + word.replace(/ /g, "-");
      badge.textContent = word;
      row.insertCell().append(badge);
      row.insertCell().textContent = map.display;
      const rows = row.insertCell();
      if (status) {
        rows.textContent = `${map.counts.window} shown by the window, ${map.counts.deep} in all`;
        counts[word] = (counts[word] || 0) + 1;
      }
      const reason = row.insertCell();
      reason.className = "reason";
      reason.textContent = status && status.error ? status.error : "";
    }
    const parts = STATUS_WORDS.filter((word) => counts[word]).map((word) => `${counts[word]} ${word}`);
    const total = drop.maps.length;
    $("maps-summary").textContent = `Maps: ${total}` + (parts.length ? ` (${parts.join(", ")})` : "");
  }

  // ---- the table -----------------------------------------------------------------

  function columnsOf(rows) {
    const columns = BASE_COLUMNS[view].slice();
    for (const row of rows) {
      for (const key of Object.keys(row.record)) {
        if (!columns.includes(key)) columns.push(key);
      }
    }
    return columns;
  }

  const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });
  function compareRows(a, b) {
    const x = a.record[sort.key];
    const y = b.record[sort.key];
    const order = typeof x === "number" && typeof y === "number" ? x - y : collator.compare(cellText(x), cellText(y));
    return sort.descending ? -order : order;
  }

  function rowsShown() {
    const needle = $("filter").value.trim().toLowerCase();
    return drop.rows[view].filter((row) => passesFilter(row, needle));
  }

  function renderHead(columns) {
    const head = $("rows").tHead.rows[0];
    head.textContent = "";
    for (const key of columns) {
      const th = document.createElement("th");
      th.textContent = key;
      th.dataset.key = key;
      th.scope = "col";
      if (sort.key === key) th.setAttribute("aria-sort", sort.descending ? "descending" : "ascending");
      head.append(th);
    }
  }

  function renderRow(body, row, index, columns) {
    const tr = body.insertRow();
    tr.dataset.row = String(index);
    for (const key of columns) {
      const td = tr.insertCell();
      td.className = key;
      if (key === "map") {
        td.textContent = drop.maps[row.map].display;
      } else if (key === "line" && typeof row.record.line === "number") {
        const button = document.createElement("button");
        button.type = "button";
        button.textContent = String(row.record.line);
        button.title = "Show the script around this line";
        td.append(button);
      } else if (key === "command") {
        showSpaces(td, cellText(row.record.command));
        td.title = "Click to copy";
      } else {
        td.textContent = cellText(row.record[key]);
      }
    }
  }

  function renderTable() {
    filtered = rowsShown();
    if (sort.key) filtered = filtered.slice().sort(compareRows);
    const columns = columnsOf(drop.rows[view]);
    renderHead(columns);
    const body = $("rows").tBodies[0];
    body.textContent = "";
    const fragment = document.createDocumentFragment();
    const table = document.createElement("tbody");
    const count = Math.min(filtered.length, shownLimit);
    for (let i = 0; i < count; i++) renderRow(table, filtered[i], i, columns);
    fragment.append(...table.rows);
    body.append(fragment);
    if (filtered.length === 0) {
      const cell = body.insertRow().insertCell();
      cell.colSpan = columns.length;
      cell.parentElement.className = "empty";
      cell.textContent = drop.next < drop.maps.length ? "Scanning…" : "No rows.";
    }
    const all = drop.rows[view].length;
    $("row-count").textContent = filtered.length === all ? `${all} rows` : `${filtered.length} of ${all} rows`;
    $("more").hidden = filtered.length <= shownLimit;
    $("more").textContent = `Show more rows (${filtered.length - shownLimit} not shown)`;
    $("hint").textContent =
      view === "window"
        ? "The rows the Windows program lists for each map. A click on a command copies it."
        : "Every command the maps answer to. A click on a command copies it; a click on a line shows the script there.";
  }

  function render() {
    clearTimeout(renderTimer);
    renderTimer = 0;
    renderMaps();
    renderTable();
  }

  // While maps keep coming, the table is drawn a few times a second, not once per map.
  let renderTimer = 0;
  function renderSoon() {
    if (!renderTimer) renderTimer = setTimeout(render, 300);
  }

  // ---- exports -------------------------------------------------------------------

  // The rows shown (the filter applies, the sort does not) as the scanner writes them:
  // csv, its header and one record per row; jsonl, each map's rows and then its status.
  function exportText(format, deep) {
    const name = deep ? "deep" : "window";
    const needle = $("filter").value.trim().toLowerCase();
    const rows = drop.rows[name].filter((row) => passesFilter(row, needle));
    if (format === "csv") {
      return headers[name] + rows.map((row) => row.csv).join("");
    }
    if (format !== "jsonl") throw new Error('format must be "csv" or "jsonl"');
    const byMap = new Map();
    for (const row of rows) {
      if (!byMap.has(row.map)) byMap.set(row.map, []);
      byMap.get(row.map).push(row.jsonl);
    }
    let text = "";
    for (const map of drop.maps) {
      if (!map.scanned) continue;
      text += (byMap.get(map.index) || []).join("") + map.statusLine[name];
    }
    return text;
  }

  function download(format) {
    const deep = view === "deep";
    const text = exportText(format, deep);
    const type = format === "csv" ? "text/csv" : "application/x-ndjson";
    const url = URL.createObjectURL(new Blob([text], { type: type + ";charset=utf-8" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = `quorvell-${deep ? "every-command" : "window"}.${format}`;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }

  // ---- clicks --------------------------------------------------------------------

  let toastTimer = 0;
  function toast(text) {
    $("toast").textContent = text;
    $("toast").hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => ($("toast").hidden = true), 1600);
  }

  async function copy(text) {
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      const area = document.createElement("textarea");
      area.value = text;
      document.body.append(area);
      area.select();
      document.execCommand("copy");
      area.remove();
    }
    toast(`Copied: ${text}`);
  }

  function showScript(row) {
    const map = drop.maps[row.map];
    const line = row.record.line;
    const id = nextScriptRequest++;
    $("script-title").textContent = `${map.display}, line ${line}`;
    $("script-text").textContent = "Reading the script…";
    if (!$("script-view").open) $("script-view").showModal();
    scriptRequests.set(id, (answer) => {
      const pre = $("script-text");
      pre.textContent = "";
      if (answer.error) {
        pre.textContent = "The script cannot be shown: " + answer.error;
        return;
      }
      $("script-title").textContent = `${map.display}: ${answer.name}, line ${line}`;
      answer.lines.forEach((text, i) => {
        const number = answer.first + i;
        const span = document.createElement("span");
        span.className = "source-line" + (number === line ? " target" : "");
        const label = document.createElement("span");
        label.className = "number";
        label.textContent = String(number);
        span.append(label, text);
        pre.append(span);
      });
      const target = pre.querySelector(".target");
      if (target) target.scrollIntoView({ block: "center" });
    });
    const mapKey = generation * 1e6 + map.index;
    worker.postMessage({ type: "script", id, mapKey, file: map.file, line, around: LINES_AROUND });
  }

  function onTableClick(event) {
    const th = event.target.closest("th");
    if (th) {
      const key = th.dataset.key;
      if (sort.key !== key) sort = { key, descending: false };
      else if (!sort.descending) sort.descending = true;
      else sort = { key: null, descending: false };
      renderTable();
      return;
    }
    const td = event.target.closest("td");
    const tr = event.target.closest("tr");
    if (!td || !tr || tr.dataset.row === undefined) return;
    const row = filtered[Number(tr.dataset.row)];
    if (!row) return;
    if (td.classList.contains("command")) copy(cellText(row.record.command));
    else if (td.classList.contains("line") && event.target.closest("button")) showScript(row);
  }

  // ---- wiring --------------------------------------------------------------------

  function wire() {
    const area = $("drop");
    for (const name of ["dragenter", "dragover"]) {
      document.addEventListener(name, (event) => {
        event.preventDefault();
        area.classList.add("over");
      });
    }
    // The drop area itself also opens the file chooser, by click or by key.
    area.addEventListener("click", (event) => {
      if (!event.target.closest("label, input")) $("maps").click();
    });
    area.addEventListener("keydown", (event) => {
      if (event.target === area && (event.key === "Enter" || event.key === " ")) {
        event.preventDefault();
        $("maps").click();
      }
    });
    document.addEventListener("dragleave", (event) => {
      if (!event.relatedTarget) area.classList.remove("over");
    });
    document.addEventListener("drop", async (event) => {
      event.preventDefault();
      area.classList.remove("over");
      setState("scanning");
      startDrop(await inputsOfDrop(event.dataTransfer));
    });
    $("maps").addEventListener("change", (event) => {
      startDrop(Array.from(event.target.files, (file) => ({ path: file.name, file })));
      event.target.value = "";
    });
    $("folder").addEventListener("change", (event) => {
      const files = Array.from(event.target.files).filter((file) => isMapName(file.name));
      startDrop(files.map((file) => ({ path: file.webkitRelativePath || file.name, file })));
      event.target.value = "";
    });
    for (const radio of document.querySelectorAll('input[name="view"]')) {
      radio.addEventListener("change", () => {
        view = radio.value;
        sort = { key: null, descending: false };
        shownLimit = ROWS_PER_PAGE;
        render();
      });
    }
    $("filter").addEventListener("input", () => {
      shownLimit = ROWS_PER_PAGE;
      renderTable();
    });
    $("more").addEventListener("click", () => {
      shownLimit += ROWS_PER_PAGE;
      renderTable();
    });
    $("rows").addEventListener("click", onTableClick);
    $("export-csv").addEventListener("click", () => download("csv"));
    $("export-jsonl").addEventListener("click", () => download("jsonl"));
    $("script-close").addEventListener("click", () => $("script-view").close());
  }

  window.quorvellExport = (format, options = {}) => exportText(format, Boolean(options.deep));
  window.quorvellTimings = () =>
    drop.maps.map((map) => ({ map: map.display, ...(map.timing || {}) }));

  wire();
  try {
    startWorker();
  } catch (error) {
    coreFailed(error.message || String(error));
  }
})();
