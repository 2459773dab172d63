// How a row's values read in the table: a cell's text, the filter's test, and the
// marks on spaces a command starts or ends with.
const QuorvellCells = (() => {
  "use strict";

  function cellText(value) {
    if (value === undefined || value === null) return "";
    if (Array.isArray(value)) return value.map(cellText).join(", ");
    if (typeof value === "object") return JSON.stringify(value);
    return String(value);
  }

  function passesFilter(row, needle) {
    if (!needle) return true;
    for (const value of Object.values(row.record)) {
      if (cellText(value).toLowerCase().includes(needle)) return true;
    }
    return false;
  }

  // A command's spaces at either end matter when it is typed: they are marked.
  function showSpaces(td, text) {
    const [, before, middle, after] = /^(\s*)(.*?)(\s*)$/s.exec(text);
    for (const [part, marked] of [[before, true], [middle, false], [after, true]]) {
      if (!part) continue;
      if (!marked) {
        td.append(part);
        continue;
      }
      const span = document.createElement("span");
      span.className = "space";
      span.title = "space";
      span.textContent = part;
      td.append(span);
    }
  }

  return { cellText, passesFilter, showSpaces };
})();
