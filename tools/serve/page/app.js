// The reading page: passages in one or more versions side by side, chapter by
// chapter, and search. Everything comes from this server's /v1 endpoints; the
// state lives in the address: #/kjv,lsg/John+3 and #/byz?q=λόγος&mode=marks.
"use strict";

const $ = (id) => document.getElementById(id);
const state = { versions: ["kjv"], ref: "", q: "", mode: "", words: [] };
let catalogue = [];          // /v1/versions rows
const booksCache = new Map(); // version id -> /v1/books JSON
let shown = null;             // the passage JSON on screen

function info(id) {
  return catalogue.find((v) => v.id === id) || { id: id, name: id, lang: "", direction: "ltr" };
}

async function getJson(path) {
  const r = await fetch(path, { headers: { Accept: "application/json" } });
  let body = null;
  try { body = await r.json(); } catch (e) { body = null; }
  if (!r.ok) throw new Error((body && body.error) || r.status + " " + r.statusText);
  return body;
}

function setStatus(text, isError) {
  const s = $("status");
  s.textContent = text || "";
  s.className = isError ? "error" : "";
}

// ---- the address

function plus(s) { return encodeURIComponent(s).replace(/%20/g, "+").replace(/%3A/gi, ":").replace(/%2C/gi, ","); }
function unplus(s) {
  try { return decodeURIComponent(s.replace(/\+/g, " ")); } catch (e) { return s; }
}

function readHash() {
  let h = location.hash.replace(/^#\/?/, "");
  let query = "";
  const qi = h.indexOf("?");
  if (qi >= 0) { query = h.slice(qi + 1); h = h.slice(0, qi); }
  const slash = h.indexOf("/");
  const versions = slash >= 0 ? h.slice(0, slash) : h;
  state.versions = versions ? unplus(versions).split(",").map((s) => s.trim()).filter(Boolean) : ["kjv"];
  state.ref = slash >= 0 ? unplus(h.slice(slash + 1)) : "";
  const p = new URLSearchParams(query);
  state.q = p.get("q") || "";
  state.mode = p.get("mode") || "";
  state.words = (p.get("words") || "").split(",").filter(Boolean);
}

function hashFor(versions, ref, q, mode, words) {
  let h = "#/" + versions.map(plus).join(",");
  if (ref) h += "/" + plus(ref);
  if (q) {
    const p = new URLSearchParams();
    p.set("q", q);
    if (mode) p.set("mode", mode);
    if (words && words.length) p.set("words", words.join(","));
    h += "?" + p.toString();
  }
  return h;
}

function go(versions, ref, q, mode, words) {
  const h = hashFor(versions, ref, q, mode, words);
  if (h === location.hash) render(); else location.hash = h;
}

// ---- version pickers

function addPicker(selected) {
  const wrap = document.createElement("span");
  wrap.className = "picker";
  const sel = document.createElement("select");
  sel.className = "version";
  sel.setAttribute("aria-label", "Version");
  for (const v of catalogue) {
    const o = document.createElement("option");
    o.value = v.id;
    o.textContent = v.id + " \u2014 " + v.name;
    sel.appendChild(o);
  }
  sel.value = selected || "kjv";
  wrap.appendChild(sel);
  const rm = document.createElement("button");
  rm.type = "button";
  rm.textContent = "\u00d7";
  rm.title = "Remove this version";
  rm.addEventListener("click", () => {
    if ($("pickers").children.length > 1) wrap.remove();
  });
  wrap.appendChild(rm);
  $("pickers").appendChild(wrap);
}

function pickedVersions() {
  return Array.from(document.querySelectorAll("#pickers select")).map((s) => s.value);
}

function syncForm() {
  const p = $("pickers");
  p.textContent = "";
  for (const v of state.versions) addPicker(v);
  $("ref").value = state.ref;
  $("q").value = state.q;
  $("mode").value = state.mode;
  $("all-words").checked = state.words.includes("all");
  $("whole-words").checked = state.words.includes("whole");
}

// ---- passage

function textCell(text, version) {
  const d = document.createElement("div");
  const v = info(version);
  d.className = "text";
  d.dataset.version = version;
  if (v.lang) d.lang = v.lang;
  d.dir = v.direction === "rtl" ? "rtl" : "ltr";
  if (text === null || text === undefined) {
    d.classList.add("missing");
    d.textContent = "\u2014";
  } else {
    d.textContent = text;
  }
  return d;
}

function showPassage(p) {
  shown = p;
  const box = $("passage");
  box.textContent = "";
  const grid = document.createElement("div");
  grid.className = "grid";
  grid.style.setProperty("--cols", String(p.versions.length));
  grid.appendChild(Object.assign(document.createElement("div"), { className: "head" }));
  for (const id of p.versions) {
    const h = document.createElement("div");
    h.className = "head";
    h.textContent = info(id).name;
    h.dir = info(id).direction === "rtl" ? "rtl" : "ltr";
    grid.appendChild(h);
  }
  for (const row of p.verses) {
    const r = document.createElement("div");
    r.className = "ref";
    r.textContent = row.chapter + ":" + row.verse;
    r.title = row.ref;
    grid.appendChild(r);
    row.texts.forEach((t, i) => grid.appendChild(textCell(t, p.versions[i])));
  }
  box.appendChild(grid);
  const first = p.verses[0], last = p.verses[p.verses.length - 1];
  $("title").textContent = p.passage;
  $("chapter-nav").hidden = !first;
  $("prev").disabled = !first;
  $("next").disabled = !last;
  document.title = p.passage + " \u2014 orvo-bible";
}

async function books(version) {
  if (!booksCache.has(version)) booksCache.set(version, await getJson("/v1/books/" + encodeURIComponent(version)));
  return booksCache.get(version);
}

// The chapter before (step -1) or after (+1) the one a verse row is in, as
// "Book n", following the first version's books; null at either end.
async function neighbour(row, step) {
  const b = await books(shown.versions[0]);
  const list = b.books;
  let i = list.findIndex((x) => x.book_number === row.book_number);
  if (i < 0) return null;
  let ch = row.chapter + step;
  if (ch < 1) {
    if (--i < 0) return null;
    ch = list[i].chapters.length;
  } else if (ch > list[i].chapters.length) {
    if (++i >= list.length) return null;
    ch = 1;
  }
  return list[i].book + " " + ch;
}

async function turn(step) {
  if (!shown || !shown.verses.length) return;
  const row = step < 0 ? shown.verses[0] : shown.verses[shown.verses.length - 1];
  try {
    const ref = await neighbour(row, step);
    if (ref) go(shown.versions, ref, state.q, state.mode, state.words);
    else setStatus(step < 0 ? "This is the first chapter." : "This is the last chapter.");
  } catch (e) {
    setStatus(e.message, true);
  }
}

// ---- search

// The hit's text with its match marked; match holds UTF-8 byte offsets.
function markedText(text, match) {
  const span = document.createElement("span");
  if (!Array.isArray(match) || match.length !== 2) {
    span.textContent = text;
    return span;
  }
  const bytes = new TextEncoder().encode(text);
  const dec = new TextDecoder();
  const a = Math.max(0, Math.min(bytes.length, match[0]));
  const b = Math.max(a, Math.min(bytes.length, match[1]));
  span.appendChild(document.createTextNode(dec.decode(bytes.slice(0, a))));
  const m = document.createElement("mark");
  m.textContent = dec.decode(bytes.slice(a, b));
  span.appendChild(m);
  span.appendChild(document.createTextNode(dec.decode(bytes.slice(b))));
  return span;
}

function showHits(res) {
  const list = $("hits");
  list.textContent = "";
  for (const h of res.hits) {
    const li = document.createElement("li");
    const a = document.createElement("a");
    a.className = "hit";
    a.href = hashFor([h.version], h.ref, state.q, state.mode, state.words);
    a.textContent = h.ref;
    li.appendChild(a);
    const v = document.createElement("span");
    v.className = "version";
    v.textContent = h.version;
    li.appendChild(v);
    const t = markedText(h.text, h.match);
    const vi = info(h.version);
    if (vi.lang) t.lang = vi.lang;
    t.dir = vi.direction === "rtl" ? "rtl" : "ltr";
    li.appendChild(t);
    list.appendChild(li);
  }
  const n = res.hits.length;
  $("results-title").textContent = n === res.total
    ? n + (n === 1 ? " verse" : " verses") + " with \u201c" + res.query + "\u201d"
    : "First " + n + " of " + res.total + " verses with \u201c" + res.query + "\u201d";
  $("results").hidden = false;
}

// ---- putting it together

async function render() {
  readHash();
  syncForm();
  setStatus("");
  const jobs = [];
  if (state.ref) {
    const path = "/v1/passage?ref=" + encodeURIComponent(state.ref) +
      "&versions=" + encodeURIComponent(state.versions.join(","));
    jobs.push(getJson(path).then(showPassage).catch((e) => {
      $("passage").textContent = "";
      $("chapter-nav").hidden = true;
      shown = null;
      setStatus(e.message, true);
    }));
  } else {
    $("passage").textContent = "";
    $("chapter-nav").hidden = true;
    shown = null;
  }
  if (state.q) {
    let path = "/v1/search?q=" + encodeURIComponent(state.q) +
      "&versions=" + encodeURIComponent(state.versions.join(","));
    if (state.mode) path += "&mode=" + encodeURIComponent(state.mode);
    if (state.words.length) path += "&words=" + encodeURIComponent(state.words.join(","));
    jobs.push(getJson(path).then(showHits).catch((e) => {
      $("results").hidden = true;
      setStatus(e.message, true);
    }));
  } else {
    $("results").hidden = true;
  }
  await Promise.all(jobs);
  document.body.dataset.ready = location.hash;
}

function searchWords() {
  const w = [];
  if ($("all-words").checked) w.push("all");
  if ($("whole-words").checked) w.push("whole");
  return w;
}

async function start() {
  try {
    catalogue = await getJson("/v1/versions");
  } catch (e) {
    setStatus("The server did not list its versions: " + e.message, true);
  }
  $("add-version").addEventListener("click", () => addPicker(pickedVersions().slice(-1)[0]));
  $("passage-form").addEventListener("submit", (ev) => {
    ev.preventDefault();
    go(pickedVersions(), $("ref").value.trim(), state.q, state.mode, state.words);
  });
  $("search-form").addEventListener("submit", (ev) => {
    ev.preventDefault();
    go(pickedVersions(), state.ref, $("q").value.trim(), $("mode").value, searchWords());
  });
  $("prev").addEventListener("click", () => turn(-1));
  $("next").addEventListener("click", () => turn(1));
  window.addEventListener("hashchange", render);
  if (!location.hash || location.hash === "#/") {
    history.replaceState(null, "", hashFor(["kjv"], "John 1"));
  }
  render();
}

start();
