// The reading page: passages in one or more versions side by side, chapter by
// chapter, and search. Everything comes from this server's /v1 endpoints; the
// state lives in the address: #/kjv,lsg/John+3 and #/byz?q=λόγος&mode=marks.
// Other parameters: own=1 pairs versions by their own numbers rather than by
// meaning, all=1 searches every version, at=John+3:16 marks a verse of the
// chapter shown, il=1 shows the Hebrew or Greek words under each verse. Settings, recent passages and bookmarks stay in localStorage.
"use strict";

const $ = (id) => document.getElementById(id);
const state = { versions: ["kjv"], ref: "", q: "", mode: "", words: [], own: false, all: false, at: "", books: "", from: 0, il: false };
let catalogue = [];          // /v1/versions rows
const booksCache = new Map(); // version id -> /v1/books JSON
let shown = null;             // the passage JSON on screen
let lastHits = null;          // the search answer on screen
let wordsShown = null;        // the /v1/words answer under the passage, or { error }
const turns = { prev: null, next: null }; // the neighbouring chapters of the one shown

// The catalogue's three-letter language codes as the two-letter BCP 47 ones
// browsers and fonts key on; codes without one (grc) stay as they are.
const LANG = {
  eng: "en", fra: "fr", deu: "de", rus: "ru", zho: "zh", kor: "ko", ara: "ar", heb: "he",
  ell: "el", lat: "la", spa: "es", por: "pt", ita: "it", nld: "nl", fin: "fi", ron: "ro",
  vie: "vi", epo: "eo", dan: "da", swe: "sv", nor: "no", pol: "pl", ces: "cs", hun: "hu",
  tur: "tr", ukr: "uk", jpn: "ja", hin: "hi", afr: "af", cym: "cy", gle: "ga", hrv: "hr",
  srp: "sr", bul: "bg", slk: "sk", slv: "sl", est: "et", lav: "lv", lit: "lt", ind: "id",
  msa: "ms", tha: "th", swa: "sw", fas: "fa", urd: "ur", amh: "am", cop: "cop", syr: "syr",
};

function info(id) {
  return catalogue.find((v) => v.id === id) || { id: id, name: id, lang: "", direction: "ltr" };
}
function langOf(id) { const l = info(id).lang || ""; return LANG[l] || l; }
function dirOf(id) { return info(id).direction === "rtl" ? "rtl" : "ltr"; }
function script(el, id) {
  const l = langOf(id);
  if (l) el.lang = l;
  el.dir = dirOf(id);
  return el;
}

// ---- settings kept in this browser

function load(key, fallback) {
  try { const v = localStorage.getItem("orvo-bible." + key); return v === null ? fallback : JSON.parse(v); } catch (e) { return fallback; }
}
function save(key, value) {
  try { localStorage.setItem("orvo-bible." + key, JSON.stringify(value)); } catch (e) { /* storage off: settings last this visit */ }
}
const prefs = { size: load("size", 1), points: load("points", true), theme: load("theme", "") };

async function getJson(path) {
  const r = await fetch(path, { headers: { Accept: "application/json" } });
  let body = null;
  try { body = await r.json(); } catch (e) { body = null; }
  if (!r.ok) throw Object.assign(new Error((body && body.error) || r.status + " " + r.statusText), { status: r.status });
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
  state.own = p.get("own") === "1";
  state.all = p.get("all") === "1";
  state.at = p.get("at") || "";
  state.il = p.get("il") === "1";
  state.books = p.get("books") || "";
  state.from = Math.max(0, parseInt(p.get("from") || "0", 10) || 0);
}

// o: { q, mode, words, own, all, at, books, from, il }
function hashFor(versions, ref, o) {
  o = o || {};
  let h = "#/" + versions.map(plus).join(",");
  if (ref) h += "/" + plus(ref);
  const p = new URLSearchParams();
  if (o.q) {
    p.set("q", o.q);
    if (o.mode) p.set("mode", o.mode);
    if (o.words && o.words.length) p.set("words", o.words.join(","));
    if (o.all) p.set("all", "1");
    if (o.books) p.set("books", o.books);
    if (o.from) p.set("from", String(o.from));
  }
  if (o.own) p.set("own", "1");
  if (o.at) p.set("at", o.at);
  if (o.il && !o.q) p.set("il", "1");
  const s = p.toString();
  return s ? h + "?" + s : h;
}

function go(versions, ref, o) {
  const h = hashFor(versions, ref, o);
  if (h === location.hash) render(); else location.hash = h;
}

// ---- version pickers

function addPicker(selected) {
  const wrap = document.createElement("span");
  wrap.className = "picker";
  const sel = document.createElement("select");
  sel.className = "version";
  sel.setAttribute("aria-label", "Version");
  // Before the catalogue has come, the version asked for alone holds its place.
  for (const v of catalogue.length ? catalogue : [{ id: selected || "kjv", name: selected || "kjv" }]) {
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
  rm.setAttribute("aria-label", "Remove this version");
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
  $("parts").checked = state.words.includes("parts");
  $("aligned").checked = !state.own;
  $("shown-versions").textContent = state.versions.join(" \u00b7 ") + " \u25be";
  $("shown-versions").setAttribute("aria-label", "Versions " + state.versions.join(", ") + ": change");
}

// ---- passage

// Hebrew points and cantillation (the combining marks of U+0591–U+05C7; the
// maqaf, paseq, sof pasuq and nun hafukha are letters' punctuation and stay).
const HEBREW_MARKS = /[\u0591-\u05BD\u05BF\u05C1\u05C2\u05C4\u05C5\u05C7]/g;
function display(text, version) {
  return !prefs.points && langOf(version) === "he" ? text.replace(HEBREW_MARKS, "") : text;
}

// A reference of the aligned answer: a string, or a list when one verse of
// the row is several of the version's own ("3 John 1:14–15").
function refText(r) {
  if (!Array.isArray(r)) return r || "";
  if (!r.length) return "";
  const a = r[0], b = r[r.length - 1], ca = a.lastIndexOf(":"), cb = b.lastIndexOf(":");
  if (r.length > 1 && ca > 0 && a.slice(0, ca) === b.slice(0, cb)) return a + "\u2013" + b.slice(cb + 1);
  return r.join(", ");
}

function copyText(text) {
  if (navigator.clipboard && window.isSecureContext) return navigator.clipboard.writeText(text);
  const t = document.createElement("textarea");
  t.value = text;
  document.body.appendChild(t);
  t.select();
  const ok = document.execCommand("copy");
  t.remove();
  return ok ? Promise.resolve() : Promise.reject(new Error("the browser refused to copy"));
}

function textCell(row, i, version, fullRefs) {
  const d = script(document.createElement("div"), version);
  d.className = "text";
  d.dataset.version = version;
  const text = row.texts[i];
  const own = row.refs ? row.refs[i] : row.ref;
  const local = (row.local_refs && row.local_refs[i]) || refText(own);
  d.dataset.ref = refText(own);
  const n = document.createElement("button");
  n.type = "button";
  n.className = "vn";
  if (own) {
    n.textContent = fullRefs ? refText(own) : refText(own).replace(/^.*:/, "");
    n.title = "Copy " + local + " (" + info(version).name + ")";
  }
  d.appendChild(n);
  const t = document.createElement("span");
  t.className = "t";
  if (text === null || text === undefined) {
    d.classList.add("missing");
    t.textContent = "\u2014";
    t.title = "Not in this version";
    n.disabled = true;
  } else {
    t.textContent = display(text, version);
    n.setAttribute("aria-expanded", "false");
    n.title = "Cross-references of " + local + ", copy, highlight";
    n.addEventListener("click", () => toggleVerse(row, i, d, n));
    if (highlighted(version, d.dataset.ref)) d.classList.add("hl");
  }
  d.appendChild(t);
  return d;
}

// ---- the panel under a verse: its cross-references in the versions shown,
// copy, highlight

function highlights() { const h = load("highlights", []); return Array.isArray(h) ? h : []; }
function highlighted(version, ref) { return highlights().includes(version + " " + ref); }
function toggleHighlight(version, ref) {
  const key = version + " " + ref, h = highlights();
  const on = !h.includes(key);
  save("highlights", on ? [key].concat(h).slice(0, 2000) : h.filter((x) => x !== key));
  for (const c of document.querySelectorAll("#passage .text")) {
    if (c.dataset.version === version && c.dataset.ref === ref) c.classList.toggle("hl", on);
  }
  return on;
}

// "1 John 4:9–10" -> ["1 John 4", "1 John 4:9"]; the first of "A; B".
function chapterAt(ref) {
  const first = String(ref).split(";")[0].split("\u2013")[0].trim();
  const c = first.lastIndexOf(":");
  return c > 0 ? [first.slice(0, c), first] : [first, ""];
}

function button(text, title, onclick) {
  const b = document.createElement("button");
  b.type = "button";
  b.textContent = text;
  if (title) b.title = title;
  b.addEventListener("click", onclick);
  return b;
}

function toggleVerse(row, i, cell, n) {
  const open = document.querySelector("#passage .xref");
  const same = open && open.dataset.for === cell.dataset.version + " " + cell.dataset.ref;
  if (open) {
    open.remove();
    for (const b of document.querySelectorAll("#passage .vn[aria-expanded=true]")) b.setAttribute("aria-expanded", "false");
  }
  if (same) return;
  const versions = shown.versions;
  const version = versions[i];
  const own = refText(row.refs ? row.refs[i] : row.ref);
  const local = (row.local_refs && row.local_refs[i]) || own;
  const box = document.createElement("div");
  box.className = "xref";
  box.dataset.for = version + " " + own;
  box.setAttribute("role", "region");
  box.setAttribute("aria-label", local + " (" + info(version).name + ")");
  const tools = document.createElement("div");
  tools.className = "tools";
  const title = document.createElement("strong");
  title.textContent = local + " \u00b7 " + info(version).name;
  script(title, version);
  tools.appendChild(title);
  tools.appendChild(button("Copy", "Copy the verse with its reference and version", () => {
    copyText(row.texts[i] + "\n\u2014 " + local + " (" + info(version).name + ")")
      .then(() => setStatus("Copied " + local + "."), (e) => setStatus(e.message, true));
  }));
  const hl = button(highlighted(version, own) ? "Remove highlight" : "Highlight", "Highlight this verse (kept in this browser)", () => {
    hl.textContent = toggleHighlight(version, own) ? "Remove highlight" : "Highlight";
  });
  hl.className = "hl-toggle";
  tools.firstChild.nextSibling.className = "copy";
  tools.appendChild(hl);
  tools.appendChild(button("\u00d7", "", () => toggleVerse(row, i, cell, n)));
  tools.lastChild.setAttribute("aria-label", "Close the cross-references");
  box.appendChild(tools);
  const list = document.createElement("ol");
  list.className = "links-x";
  box.appendChild(list);
  const credit = document.createElement("p");
  credit.className = "credit";
  box.appendChild(credit);
  // After the last cell of the row, across every column.
  let last = cell;
  const cellsOfRow = row.texts.length;
  const all = Array.from(cell.parentNode.children);
  const at = all.indexOf(cell) - i;
  last = all[at + cellsOfRow - 1] || cell;
  last.after(box);
  n.setAttribute("aria-expanded", "true");
  loadXref(box, list, credit, own, version, 10);
}

// The request names the clicked version first (the reference is in its
// numbering); the answer's texts are put back in the order of the columns.
async function loadXref(box, list, credit, ref, version, limit) {
  const versions = shown.versions;
  const asked = [version].concat(versions.filter((v) => v !== version)).slice(0, 8);
  list.textContent = "";
  credit.textContent = "Looking up cross-references\u2026";
  let x;
  try {
    x = await getJson("/v1/xref?ref=" + encodeURIComponent(ref) + "&versions=" + encodeURIComponent(asked.join(",")) + "&limit=" + limit);
  } catch (e) {
    credit.textContent = e.status === 404 ? "No cross-references for this verse." : e.message;
    return;
  }
  if (!box.isConnected) return;
  const v = x.verses && x.verses[0];
  const links = v ? v.links : [];
  for (const link of links) {
    const li = document.createElement("li");
    const mine = (link.refs && link.refs[asked.indexOf(versions[0])]) || link.ref;
    const [chapter, at] = chapterAt(mine);
    const a = document.createElement("a");
    a.href = hashFor(versions, chapter, { own: state.own, at: at, il: state.il });
    a.textContent = mine;
    li.appendChild(a);
    appendTexts(li, versions, link.texts, asked);
    list.appendChild(li);
  }
  credit.textContent = "";
  if (!links.length) credit.appendChild(document.createTextNode("No cross-references for this verse. "));
  if (v && v.total > links.length) {
    credit.appendChild(button("All " + v.total + " cross-references", "", () => loadXref(box, list, credit, ref, version, 0)));
    credit.appendChild(document.createTextNode(" "));
  }
  // The data's licence asks for its attribution wherever the links are shown.
  const src = x.source || {};
  const a = document.createElement("a");
  if (/^https?:\/\//.test(src.url || "")) a.href = src.url;
  a.textContent = src.attribution || src.name || "";
  a.rel = "noopener";
  a.target = "_blank";
  const small = document.createElement("small");
  small.appendChild(a);
  credit.appendChild(small);
}

// ---- the Hebrew and Greek words under the text (il=1): those of the first
// version's verses, each with its transliteration and gloss, a click opening
// its dictionary entry.

// The first column's own references of a row: its words are asked for in them.
function wordsKeys(row) {
  const r = row.refs ? row.refs[0] : row.ref;
  return (Array.isArray(r) ? r : [r]).filter(Boolean);
}

// The passage in the first version's own numbering: the address's when its
// rows are in it, else its rows' references run together book by book
// ("Psalms 22:1-6" for synodal beside kjv's Psalms 23).
function wordsRef(p) {
  if (!p.verses.some((r) => Array.isArray(r.refs))) return state.ref;
  const parts = [];
  for (const key of [].concat(...p.verses.map(wordsKeys))) {
    const m = /^(.*) (\d+:\d+)$/.exec(key);
    if (!m) continue;
    const last = parts[parts.length - 1];
    if (last && last.book === m[1]) last.to = m[2];
    else parts.push({ book: m[1], from: m[2], to: m[2] });
  }
  return parts.map((x) => x.book + " " + x.from + (x.to !== x.from ? "-" + x.to : "")).join("; ");
}

async function loadWords(p) {
  const ref = wordsRef(p);
  if (!ref) return { error: "No verses to show words for." };
  try {
    const w = await getJson("/v1/words?ref=" + encodeURIComponent(ref) + "&version=" + encodeURIComponent(p.versions[0]));
    w.byRef = new Map(w.verses.map((v) => [v.ref, v]));
    if (!w.verses.some((v) => v.data.some((d) => d.words.length))) return { error: "No Hebrew or Greek words under " + p.passage + " in " + info(p.versions[0]).name + "." };
    return w;
  } catch (e) {
    return { error: e.status === 404 || e.status === 501 ? "No Hebrew or Greek words under this passage." : e.message };
  }
}

const isHebrew = (d) => d.edition === "OSHB";
function wordText(s, hebrew) { return hebrew && !prefs.points ? String(s).replace(HEBREW_MARKS, "") : String(s || ""); }
// Appends to li the text of each of versions in an answer's row: texts[k]
// is that of the version at k of `order`; a version not there, or without
// a text, is skipped.
function appendTexts(li, versions, texts, order) {
  for (const id of versions) {
    const k = order.indexOf(id);
    if (k < 0 || !texts || texts[k] === null || texts[k] === undefined) continue;
    const t = script(document.createElement("span"), id);
    t.className = "x-text";
    t.textContent = display(texts[k], id);
    if (versions.length > 1) t.dataset.version = id;
    li.appendChild(t);
  }
}

function span(cls, text, lang) {
  const e = document.createElement("span");
  e.className = cls;
  e.textContent = text;
  if (lang) e.lang = lang;
  return e;
}

// English among right-to-left columns keeps its own direction.
function english(el) {
  el.lang = "en";
  el.dir = "ltr";
  return el;
}

function wordsRow(row) {
  const keys = wordsKeys(row);
  const box = document.createElement("div");
  box.className = "words";
  for (const key of keys) {
    const v = wordsShown.byRef.get(key);
    if (!v) continue;
    for (const d of v.data) {
      if (!d.words.length) continue;
      const he = isHebrew(d);
      if (d.ref !== key || keys.length > 1 || v.data.length > 1) box.appendChild(english(span("wref", d.ref + " (" + d.edition + ")")));
      const ol = document.createElement("ol");
      ol.className = "il";
      ol.lang = he ? "he" : "grc";
      ol.dir = he ? "rtl" : "ltr";
      ol.setAttribute("aria-label", d.edition + " words of " + d.ref);
      for (const w of d.words) {
        const li = document.createElement("li");
        const num = (w.strongs || []).join(" ");
        const b = document.createElement(num ? "button" : "span");
        b.className = "wd";
        b.appendChild(span("sf", wordText(w.surface, he)));
        b.appendChild(span("tr", w.transliteration || "\u00a0", he ? "he-Latn" : "grc-Latn"));
        b.appendChild(span("gl", w.gloss || "\u00a0", "en"));
        b.appendChild(span("sn", num || "\u00a0", "en"));
        if (num) {
          b.type = "button";
          b.title = (w.parsing || "") + " \u2014 open the entry of " + num;
          b.setAttribute("aria-expanded", "false");
          b.addEventListener("click", () => toggleEntry(w, d, b, box));
        }
        li.appendChild(b);
        ol.appendChild(li);
      }
      box.appendChild(ol);
      if (d.note) box.appendChild(english(Object.assign(document.createElement("p"), { className: "wnote", textContent: "Note: " + d.note + "." })));
    }
  }
  return box.children.length ? box : null;
}

// The data's credit line and its sources with their licences, as they ask.
function wordsCredit(src, lead) {
  src = src || {};
  const p = document.createElement("p");
  p.className = "credit words-credit";
  p.appendChild(document.createTextNode(lead + (src.attribution || src.name || "")));
  const list = Array.isArray(src.sources) ? src.sources : [];
  list.forEach((x, k) => {
    p.appendChild(document.createTextNode(k ? " \u00b7 " : " Sources: "));
    const a = document.createElement("a");
    if (/^https?:\/\//.test(x.url || "")) a.href = x.url;
    a.textContent = x.name || "";
    a.rel = "noopener";
    a.target = "_blank";
    p.appendChild(a);
    if (x.license) {
      p.appendChild(document.createTextNode(" ("));
      const l = document.createElement(/^https?:\/\//.test(x.license_url || "") ? "a" : "span");
      if (l.tagName === "A") { l.href = x.license_url; l.rel = "noopener license"; l.target = "_blank"; }
      l.textContent = x.license;
      p.appendChild(l);
      p.appendChild(document.createTextNode(")"));
    }
  });
  return p;
}

function toggleEntry(w, d, b, rowBox) {
  const open = document.querySelector("#passage .entry");
  const same = open && open.wordButton === b;
  if (open) {
    open.remove();
    for (const x of document.querySelectorAll("#passage .wd[aria-expanded=true]")) x.setAttribute("aria-expanded", "false");
  }
  if (same) return;
  const he = isHebrew(d);
  const box = document.createElement("div");
  box.className = "entry";
  box.wordButton = b;
  english(box);
  box.setAttribute("role", "region");
  box.setAttribute("aria-label", "Entry of " + w.strongs.join(", "));
  const tools = document.createElement("div");
  tools.className = "tools";
  const title = document.createElement("strong");
  title.appendChild(span("sf", wordText(w.surface, he), he ? "he" : "grc"));
  title.appendChild(document.createTextNode(" \u00b7 " + d.ref + " \u00b7 " + (w.morph || "")));
  tools.appendChild(title);
  tools.appendChild(button("\u00d7", "", () => toggleEntry(w, d, b, rowBox)));
  tools.lastChild.setAttribute("aria-label", "Close the entry");
  box.appendChild(tools);
  if (w.parsing) box.appendChild(Object.assign(document.createElement("p"), { className: "parsing", textContent: w.parsing }));
  const body = document.createElement("div");
  body.textContent = "Looking up " + w.strongs.join(", ") + "\u2026";
  box.appendChild(body);
  const links = document.createElement("p");
  links.className = "actions";
  const versions = shown.versions;
  for (const n of w.strongs) {
    const a = document.createElement("a");
    a.href = hashFor(versions, state.ref, { q: "strongs:" + n, own: state.own });
    a.textContent = "Search strongs:" + n + " in " + versions.join(", ");
    links.appendChild(a);
    links.appendChild(document.createTextNode(" "));
    const study = button("Word study of " + n, "Where " + n + " occurs in " + d.edition + ", book by book, with the first verses", () => {
      study.disabled = true;
      wordStudy(n, d.edition, box);
    });
    study.className = "study-open";
    links.appendChild(study);
    links.appendChild(document.createTextNode(" "));
  }
  box.appendChild(links);
  rowBox.after(box);
  b.setAttribute("aria-expanded", "true");
  Promise.all(w.strongs.map((n) => getJson("/v1/strongs/" + encodeURIComponent(n)))).then((answers) => {
    if (!box.isConnected) return;
    body.textContent = "";
    for (const x of answers) for (const e of x.entries || []) body.appendChild(entryList(e));
    box.appendChild(wordsCredit(answers[0] && answers[0].source, ""));
  }, (e) => { body.textContent = e.message; });
}

// The word study of a number in one word list: its counts, the books it is
// in (each a search narrowed to the book) and its first verses in the
// versions shown (each opening its chapter at the verse).
async function wordStudy(n, edition, box) {
  const out = document.createElement("div");
  out.className = "study";
  out.textContent = "Looking up every verse of " + n + "\u2026";
  box.querySelector(".actions").after(out);
  const versions = shown.versions.slice(0, 8);
  let x;
  try {
    x = await getJson("/v1/wordstudy?key=" + encodeURIComponent(n) + "&edition=" + encodeURIComponent(edition) +
      "&versions=" + encodeURIComponent(versions.join(",")) + "&limit=10");
  } catch (e) {
    out.textContent = e.status === 404 ? n + " is in no verse of " + edition + "." : e.message;
    return;
  }
  if (!box.isConnected) return;
  out.textContent = "";
  const sum = document.createElement("p");
  sum.className = "study-sum";
  sum.textContent = n + " in " + x.edition + ": " + x.occurrences + (x.occurrences === 1 ? " time" : " times") + " in " +
    x.verse_count + (x.verse_count === 1 ? " verse" : " verses");
  out.appendChild(sum);
  const bookList = document.createElement("ol");
  bookList.className = "study-books";
  bookList.setAttribute("aria-label", "Books");
  for (const b of x.books || []) {
    const li = document.createElement("li");
    const a = document.createElement("a");
    a.href = hashFor(versions, state.ref, { q: "strongs:" + n, books: b.book, own: state.own });
    a.textContent = b.book + " " + b.verses;
    a.title = b.occurrences + " in " + b.verses + (b.verses === 1 ? " verse" : " verses");
    li.appendChild(a);
    bookList.appendChild(li);
  }
  out.appendChild(bookList);
  const list = document.createElement("ol");
  list.className = "links-x";
  for (const v of x.verses || []) {
    const li = document.createElement("li");
    const mine = (v.refs && v.refs[0]) || v.ref;
    const [chapter, at] = chapterAt(mine);
    const a = document.createElement("a");
    a.href = hashFor(versions, chapter, { own: state.own, at: at, il: true });
    a.textContent = mine;
    li.appendChild(a);
    const he = edition === "OSHB";
    li.appendChild(span("sf", (v.words || []).map((w) => wordText(w.surface, he)).join(" "), he ? "he" : "grc"));
    appendTexts(li, versions, v.texts, versions);
    list.appendChild(li);
  }
  out.appendChild(list);
}

const ENTRY_FIELDS = [["lemma", "Lemma"], ["transliteration", "Transliteration"], ["pronunciation", "Pronunciation"],
  ["gloss", "Gloss"], ["definition", "Definition"], ["derivation", "Derivation"], ["kjv_usage", "KJV usage"]];
function entryList(e) {
  const he = e.language !== "greek";
  const dl = document.createElement("dl");
  dl.className = "lex";
  const add = (name, text, lang) => {
    if (!text) return;
    dl.appendChild(Object.assign(document.createElement("dt"), { textContent: name }));
    const dd = document.createElement("dd");
    if (lang) {
      const t = dd.appendChild(span("", text, lang));
      t.dir = lang === "he" ? "rtl" : "ltr";
    } else {
      dd.textContent = text;
    }
    dl.appendChild(dd);
  };
  add("Strong's", e.number);
  for (const [k, name] of ENTRY_FIELDS) add(name, k === "lemma" ? wordText(e[k], he) : e[k], k === "lemma" ? (he ? "he" : "grc") : "");
  const occ = Object.entries(e.occurrences || {}).filter(([, n]) => n > 0).map(([ed, n]) => ed + " " + n);
  add("Occurrences", occ.join(" \u00b7 ") || "none");
  return dl;
}

function showMissing(p) {
  const m = $("missing");
  const list = Array.isArray(p.missing) ? p.missing : [];
  const names = list.map((x) => {
    if (typeof x === "string") return x;
    if (x && typeof x === "object") {
      const r = refText(x.ref || x.refs || "");
      return (x.version ? info(x.version).name + ": " : "") + (r || JSON.stringify(x));
    }
    return String(x);
  });
  m.textContent = names.length ? "Not found here: " + names.join(", ") : "";
  m.hidden = !names.length;
}

function showPassage(p) {
  shown = p;
  const box = $("passage");
  box.textContent = "";
  const grid = document.createElement("div");
  grid.className = "grid" + (p.versions.length > 1 ? " multi" : "");
  grid.style.setProperty("--cols", String(p.versions.length));
  // One script direction for the whole passage lines the columns up in its order.
  if (p.versions.every((v) => dirOf(v) === "rtl")) grid.dir = "rtl";
  for (const id of p.versions) {
    const h = script(document.createElement("div"), id);
    h.className = "head";
    h.dataset.version = id;
    h.textContent = info(id).name;
    h.title = info(id).name;
    h.lang = "en";
    grid.appendChild(h);
  }
  for (const row of p.verses) {
    const differs = Array.isArray(row.refs) && row.refs.some((r) => r !== null && refText(r) !== row.ref);
    row.texts.forEach((t, i) => grid.appendChild(textCell(row, i, p.versions[i], differs)));
    if (wordsShown && wordsShown.verses) {
      const w = wordsRow(row);
      if (w) grid.appendChild(w);
    }
  }
  box.appendChild(grid);
  if (wordsShown && wordsShown.verses) box.appendChild(wordsCredit(wordsShown.source, "Hebrew and Greek words: "));
  const il = $("interlinear");
  il.setAttribute("aria-pressed", String(state.il));
  il.title = state.il ? "Hide the Hebrew or Greek words" : "Show the Hebrew or Greek words under each verse (" + info(p.versions[0]).name + ")";
  showMissing(p);
  $("title").textContent = p.passage;
  document.title = p.passage + " \u2014 orvo-bible";
}

function markVerse(at) {
  if (!at) return;
  const cells = Array.from(document.querySelectorAll("#passage .text"));
  const c = cells.find((x) => x.dataset.ref === at);
  if (!c) return;
  c.classList.add("target");
  c.scrollIntoView({ block: "center" });
}

function books(version) {
  if (!booksCache.has(version)) {
    const p = getJson("/v1/books/" + encodeURIComponent(version));
    booksCache.set(version, p);
    p.catch(() => booksCache.delete(version));
  }
  return booksCache.get(version);
}

// The chapter before (step -1) or after (+1) the one a verse row is in, as
// "Book n", following the books the first version holds, in its order; null
// past its first or last book.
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

async function findTurns() {
  turns.prev = turns.next = null;
  if (shown && shown.verses.length) {
    try {
      [turns.prev, turns.next] = await Promise.all([
        neighbour(shown.verses[0], -1), neighbour(shown.verses[shown.verses.length - 1], 1)]);
    } catch (e) {
      setStatus(e.message, true);
    }
  }
  for (const b of document.querySelectorAll(".chapters .prev")) {
    b.disabled = !turns.prev;
    b.title = turns.prev || "This is the first chapter";
  }
  for (const b of document.querySelectorAll(".chapters .next")) {
    b.disabled = !turns.next;
    b.title = turns.next || "This is the last chapter";
  }
}

function turn(step) {
  if (!shown || state.q) return;
  const ref = step < 0 ? turns.prev : turns.next;
  if (ref) go(shown.versions, ref, { own: state.own, il: state.il });
  else setStatus(step < 0 ? "This is the first chapter." : "This is the last chapter.");
}

// ---- recent passages and bookmarks (this browser only)

function safeHash(h) { return typeof h === "string" && h.startsWith("#/") ? h : null; }

function listLinks(id, items, removable) {
  const ol = $(id);
  ol.textContent = "";
  for (const it of items) {
    const h = safeHash(it.h);
    if (!h) continue;
    const li = document.createElement("li");
    const a = document.createElement("a");
    a.href = h;
    a.textContent = it.t;
    li.appendChild(a);
    if (removable) {
      const x = document.createElement("button");
      x.type = "button";
      x.textContent = "\u00d7";
      x.title = "Remove this bookmark";
      x.addEventListener("click", () => { save("bookmarks", load("bookmarks", []).filter((b) => b.h !== it.h)); showLists(); });
      li.appendChild(x);
    }
    ol.appendChild(li);
  }
  if (!ol.children.length) ol.appendChild(Object.assign(document.createElement("li"), { className: "none", textContent: "none yet" }));
}

function currentEntry() {
  return { h: hashFor(shown.versions, state.ref, { own: state.own }), t: shown.passage + " (" + shown.versions.join(", ") + ")" };
}

function showLists() {
  const marks = load("bookmarks", []);
  listLinks("bookmarks", marks, true);
  listLinks("recent", load("recent", []), false);
  const b = $("bookmark");
  const on = !!shown && marks.some((m) => m.h === currentEntry().h);
  b.setAttribute("aria-pressed", String(on));
  b.textContent = on ? "\u2605" : "\u2606";
  b.title = on ? "Remove the bookmark" : "Bookmark this passage";
}

function remember() {
  const e = currentEntry();
  save("recent", [e].concat(load("recent", []).filter((r) => r.h !== e.h)).slice(0, 12));
}

function toggleBookmark() {
  if (!shown) return;
  const e = currentEntry();
  const marks = load("bookmarks", []);
  save("bookmarks", marks.some((m) => m.h === e.h) ? marks.filter((m) => m.h !== e.h) : [e].concat(marks).slice(0, 100));
  showLists();
}

// ---- search

// The hit's text with every match marked: ranges of UTF-8 byte offsets,
// ascending ("matches"; a server without them gives the first as "match").
function markedText(text, ranges, version) {
  const span = document.createElement("span");
  const bytes = new TextEncoder().encode(text);
  const dec = new TextDecoder();
  let at = 0;
  for (const r of ranges) {
    if (!Array.isArray(r) || r.length !== 2) continue;
    const a = Math.max(at, Math.min(bytes.length, r[0]));
    const b = Math.max(a, Math.min(bytes.length, r[1]));
    if (b <= a) continue;
    span.appendChild(document.createTextNode(display(dec.decode(bytes.slice(at, a)), version)));
    const m = document.createElement("mark");
    m.textContent = display(dec.decode(bytes.slice(a, b)), version);
    span.appendChild(m);
    at = b;
  }
  span.appendChild(document.createTextNode(display(dec.decode(bytes.slice(at)), version)));
  return span;
}

function searched() {
  return state.all && catalogue.length ? catalogue.map((v) => v.id) : state.versions;
}

const PAGE = 25;      // hits a page, for each request of up to 8 versions
let serverPages = null; // whether /v1/search takes offset (null: not known yet)

function searchPath(ids, offset, limit) {
  let path = "/v1/search?q=" + encodeURIComponent(state.q) + "&versions=" + encodeURIComponent(ids.join(","));
  if (state.mode) path += "&mode=" + encodeURIComponent(state.mode);
  if (state.words.length) path += "&words=" + encodeURIComponent(state.words.join(","));
  if (state.books) path += "&books=" + encodeURIComponent(state.books);
  return path + "&offset=" + offset + "&limit=" + limit;
}

// One page of the hits of up to 8 versions. A server that does not page
// (no "offset" in its answer) is asked for everything up to the page's end.
async function searchPart(ids) {
  const from = state.from;
  if (serverPages === false && from > 0) {
    const r = await getJson(searchPath(ids, 0, Math.min(1000, from + PAGE)));
    return Object.assign(r, { hits: r.hits.slice(from, from + PAGE), cut: from + PAGE > 1000 });
  }
  const r = await getJson(searchPath(ids, from, PAGE));
  serverPages = typeof r.offset === "number";
  if (!serverPages && from > 0) return searchPart(ids);
  return r;
}

// Asks at most 8 versions a request (the server's cap), all at once, and
// puts the answers together in the order the versions were named.
async function search() {
  const ids = searched();
  const parts = [];
  for (let i = 0; i < ids.length; i += 8) parts.push(searchPart(ids.slice(i, i + 8)));
  const all = await Promise.all(parts);
  const hits = [].concat(...all.map((r) => r.hits));
  const total = all.reduce((n, r) => n + r.total, 0);
  const byVersion = [].concat(...all.map((r, k) => {
    const chunk = ids.slice(8 * k, 8 * k + 8);
    return r.by_version || (chunk.length === 1 ? [{ version: chunk[0], total: r.total }] : []);
  }));
  return {
    query: all[0].query, versions: ids, hits: hits, total: total,
    pages: Math.max(1, ...all.map((r) => Math.ceil(r.total / PAGE))),
    byVersion: byVersion,
    cut: all.some((r) => r.cut),
    chart: byBook(ids, all, total),
  };
}

// Hits by book: the server's counts over every hit, else the books of as many
// hits as it gives at once (asked for after the page's hits are shown).
async function byBook(ids, all, total) {
  const books = new Map();
  const add = (number, book, n) => {
    const b = books.get(number) || { book: book, book_number: number, total: 0 };
    b.total += n;
    books.set(number, b);
  };
  const exact = all.every((r) => Array.isArray(r.by_book));
  let counted = total;
  if (exact) {
    for (const r of all) for (const b of r.by_book) add(b.book_number, b.book, b.total);
  } else {
    // After the page's hits are drawn: this larger answer is not in their way.
    await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 50)));
    const wide = await Promise.all(all.map((r, k) => r.hits.length >= r.total ? r
      : getJson(searchPath(ids.slice(8 * k, 8 * k + 8), 0, 1000)).catch(() => r)));
    counted = 0;
    for (const r of wide) {
      for (const h of r.hits) add(h.book_number, h.book, 1);
      counted += r.hits.length;
    }
  }
  return {
    byBook: Array.from(books.values()).sort((x, y) => x.book_number - y.book_number),
    exact: counted >= total, counted: counted,
  };
}

// Where in the Bible the hits fall: a bar for each book of the first
// version's canon (and any other book with hits), as tall as its count.
async function showChart(res) {
  const box = $("chart");
  box.textContent = "";
  box.hidden = !res.total;
  $("in-book").parentNode.hidden = !res.total && !state.books;
  box.removeAttribute("role");
  box.removeAttribute("aria-label");
  const counted = await res.chart;
  if (lastHits !== res) return;
  res = Object.assign({}, res, { byBook: counted.byBook, booksExact: counted.exact, counted: counted.counted });
  box.hidden = !res.byBook.length;
  const pick = $("in-book");
  pick.textContent = "";
  pick.appendChild(new Option(state.books ? "All books" : "Narrow to a book\u2026", ""));
  for (const b of res.byBook) pick.appendChild(new Option(b.book + " (" + b.total + ")", b.book));
  if (state.books) {
    if (!res.byBook.some((b) => b.book === state.books)) pick.appendChild(new Option(state.books, state.books));
    pick.value = state.books;
  }
  pick.parentNode.hidden = !res.byBook.length && !state.books;
  if (!res.byBook.length) return;
  let canon = [];
  try { canon = (await books(state.versions[0])).books.map((b) => ({ book: b.book, book_number: b.book_number })); } catch (e) { canon = []; }
  const counts = new Map(res.byBook.map((b) => [b.book_number, b]));
  const slots = canon.concat(res.byBook.filter((b) => !canon.some((c) => c.book_number === b.book_number)));
  const max = Math.max(...res.byBook.map((b) => b.total));
  const top = res.byBook.slice().sort((x, y) => y.total - x.total).slice(0, 5);
  box.setAttribute("role", "img");
  box.setAttribute("aria-label", "Verses found by book" + (res.booksExact ? "" : ", among the first " + res.counted) + ": " +
    top.map((b) => b.book + " " + b.total).join(", ") + (res.byBook.length > 5 ? " and " + (res.byBook.length - 5) + " more books" : ""));
  const bars = document.createElement("div");
  bars.className = "bars";
  for (const s of slots) {
    const c = counts.get(s.book_number);
    const bar = document.createElement("span");
    bar.className = c ? "bar on" : "bar";
    if (s.book_number === 40) bar.classList.add("nt");
    if (c) {
      bar.style.height = Math.max(6, Math.round(100 * c.total / max)) + "%";
      bar.title = c.book + ": " + c.total;
      bar.dataset.book = c.book;
      bar.addEventListener("click", () => go(state.versions, state.ref, searchHashOpts({ books: c.book, from: 0 })));
    }
    bars.appendChild(bar);
  }
  box.appendChild(bars);
  const axis = document.createElement("div");
  axis.className = "axis";
  axis.setAttribute("aria-hidden", "true");
  const ends = [slots[0], slots.find((x) => x.book_number === 40), slots[slots.length - 1]];
  for (const e of ends) axis.appendChild(Object.assign(document.createElement("span"), { textContent: e ? e.book : "" }));
  box.appendChild(axis);
  const note = document.createElement("p");
  note.className = "note";
  note.textContent = res.booksExact ? "Verses found, by book." : "The first " + res.counted + " verses found, by book.";
  box.appendChild(note);
}

function searchHashOpts(o) {
  return Object.assign({ q: state.q, mode: state.mode, words: state.words, own: state.own, all: state.all, books: state.books, from: state.from }, o);
}

function showHits(res) {
  lastHits = res;
  const list = $("hits");
  list.textContent = "";
  list.start = state.from + 1;
  for (const h of res.hits) {
    const li = document.createElement("li");
    const a = document.createElement("a");
    a.className = "hit";
    a.href = hashFor([h.version], h.book + " " + h.chapter, { at: h.ref });
    a.textContent = h.ref;
    li.appendChild(a);
    const v = document.createElement("span");
    v.className = "version";
    v.textContent = h.version;
    v.title = info(h.version).name;
    li.appendChild(v);
    const ranges = Array.isArray(h.matches) ? h.matches : [h.match];
    li.appendChild(script(markedText(h.text, ranges, h.version), h.version));
    list.appendChild(li);
  }
  const n = res.hits.length;
  const what = " with \u201c" + res.query + "\u201d" + (state.books ? " in " + state.books : "");
  const title = res.pages <= 1 && n === res.total
    ? n + (n === 1 ? " verse" : " verses") + what
    : res.total + " verses" + what;
  $("results-title").textContent = title;
  const named = state.all ? "all " + res.versions.length + " versions" : res.versions.map((id) => {
    const c = res.byVersion.find((x) => x.version === id);
    return info(id).name + " (" + id + ")" + (c && res.versions.length > 1 ? ": " + c.total : "");
  }).join(", ");
  $("results-versions").textContent = "In " + named + ".";
  $("widen").hidden = state.all || catalogue.length <= res.versions.length;
  const page = Math.floor(state.from / PAGE) + 1;
  for (const id of ["pages", "pages-bottom"]) $(id).hidden = res.pages <= 1;
  for (const el of document.querySelectorAll(".pages .where")) {
    el.textContent = "Page " + page + " of " + res.pages + (res.cut ? " (this server shows the first 1,000 hits)" : "");
  }
  for (const b of document.querySelectorAll(".pages .earlier")) b.disabled = page <= 1;
  for (const b of document.querySelectorAll(".pages .later")) b.disabled = page >= res.pages || res.cut;
  $("results").hidden = false;
  document.title = title + " \u2014 orvo-bible";
  return showChart(res);
}

// ---- display settings

function applyTheme() {
  const dark = prefs.theme ? prefs.theme === "dark" : matchMedia("(prefers-color-scheme: dark)").matches;
  const root = document.documentElement;
  root.classList.toggle("dark", dark);
  root.classList.toggle("light", !dark);
  $("theme").setAttribute("aria-pressed", String(dark));
  $("theme").textContent = dark ? "Light mode" : "Dark mode";
}

function applySize() {
  prefs.size = Math.min(2, Math.max(0.7, Math.round(prefs.size * 10) / 10));
  document.documentElement.style.setProperty("--scale", String(prefs.size));
  $("smaller").disabled = prefs.size <= 0.7;
  $("larger").disabled = prefs.size >= 2;
}

function redraw() {
  if (shown && !state.q) { showPassage(shown); }
  if (lastHits && state.q) showHits(lastHits).catch(() => null);
}

// ---- putting it together

function passagePath() {
  let path = "/v1/passage?ref=" + encodeURIComponent(state.ref) +
    "&versions=" + encodeURIComponent(state.versions.join(","));
  if (state.versions.length > 1 && !state.own) path += "&aligned=true";
  return path;
}

let renderSeq = 0;
async function render() {
  const my = ++renderSeq;
  const stale = () => my !== renderSeq;
  readHash();
  syncForm();
  document.documentElement.classList.add("js");
  const searching = !!state.q;
  // The passage (or search), the catalogue and the first version's books are
  // asked for at once; text and chapter turns then appear together.
  const passageP = !searching && state.ref ? getJson(passagePath()) : null;
  if (passageP) passageP.catch(() => null);
  const booksP = passageP ? books(state.versions[0]).catch(() => null) : null;
  const searchP = searching && !state.all ? search() : null;
  if (searchP) searchP.catch(() => null);
  await catalogueReady;
  if (stale()) return;
  syncForm();
  setStatus("");
  for (const id of ["chapter-nav", "chapter-nav-bottom"]) $(id).hidden = true;
  $("missing").hidden = true;
  $("passage").textContent = "";
  shown = null;
  wordsShown = null;
  lastHits = null;
  $("results").hidden = true;
  if (searching) {
    try {
      const res = await (searchP || search());
      if (stale()) return;
      await showHits(res);
    } catch (e) {
      if (stale()) return;
      setStatus(e.message, true);
    }
    window.scrollTo(0, 0);
  } else if (passageP) {
    try {
      const p = await passageP;
      await booksP;
      if (stale()) return;
      shown = p;
      wordsShown = state.il && p.verses.length ? await loadWords(p) : null;
      await findTurns();
      if (stale()) return;
      showPassage(p);
      if (wordsShown && wordsShown.error) setStatus(wordsShown.error);
      for (const id of ["chapter-nav", "chapter-nav-bottom"]) $(id).hidden = !shown.verses.length;
      remember();
      if (state.at) markVerse(state.at); else window.scrollTo(0, 0);
    } catch (e) {
      if (stale()) return;
      shown = null;
      setStatus(e.message, true);
    }
  } else {
    document.title = "orvo-bible";
  }
  showLists();
  document.body.dataset.ready = location.hash;
}

function searchWords() {
  const w = [];
  if ($("parts").checked) w.push("parts");
  return w;
}

function typing(el) {
  return el && (el.isContentEditable || /^(INPUT|SELECT|TEXTAREA)$/.test(el.tagName) && el.type !== "checkbox");
}

let catalogueReady = getJson("/v1/versions").then((c) => { catalogue = c; }, (e) => {
  setStatus("The server did not list its versions: " + e.message, true);
});

function start() {
  applyTheme();
  applySize();
  $("points").checked = prefs.points;
  // On a phone the pickers show while the passage form is in use.
  $("shown-versions").addEventListener("click", () => {
    const f = $("passage-form");
    f.classList.toggle("open");
    $("shown-versions").setAttribute("aria-expanded", String(f.classList.contains("open")));
    if (f.classList.contains("open")) document.querySelector("#pickers select").focus();
  });
  $("ref").addEventListener("focus", () => $("passage-form").classList.add("open"));
  $("passage-form").addEventListener("focusout", () => setTimeout(() => {
    if (!$("passage-form").contains(document.activeElement)) $("passage-form").classList.remove("open");
  }, 0));
  $("add-version").addEventListener("click", () => addPicker(pickedVersions().slice(-1)[0]));
  $("passage-form").addEventListener("submit", (ev) => {
    ev.preventDefault();
    go(pickedVersions(), $("ref").value.trim(), { own: !$("aligned").checked, il: state.il });
  });
  $("aligned").addEventListener("change", () => {
    if (state.ref && !state.q) go(state.versions, state.ref, { own: !$("aligned").checked, il: state.il });
  });
  $("search-form").addEventListener("submit", (ev) => {
    ev.preventDefault();
    go(pickedVersions(), state.ref, { q: $("q").value.trim(), mode: $("mode").value, words: searchWords(), own: state.own });
  });
  $("widen").addEventListener("click", () => go(state.versions, state.ref, searchHashOpts({ all: true, from: 0 })));
  $("in-book").addEventListener("change", () => go(state.versions, state.ref, searchHashOpts({ books: $("in-book").value, from: 0 })));
  for (const b of document.querySelectorAll(".pages .earlier")) {
    b.addEventListener("click", () => go(state.versions, state.ref, searchHashOpts({ from: Math.max(0, state.from - PAGE) })));
  }
  for (const b of document.querySelectorAll(".pages .later")) {
    b.addEventListener("click", () => go(state.versions, state.ref, searchHashOpts({ from: state.from + PAGE })));
  }
  $("close-search").addEventListener("click", () => go(state.versions, state.ref, { own: state.own, il: state.il }));
  for (const b of document.querySelectorAll(".chapters .prev")) b.addEventListener("click", () => turn(-1));
  for (const b of document.querySelectorAll(".chapters .next")) b.addEventListener("click", () => turn(1));
  $("bookmark").addEventListener("click", toggleBookmark);
  $("interlinear").addEventListener("click", () => { if (shown) go(shown.versions, state.ref, { own: state.own, il: !state.il }); });
  $("theme").addEventListener("click", () => {
    prefs.theme = document.documentElement.classList.contains("dark") ? "light" : "dark";
    save("theme", prefs.theme);
    applyTheme();
  });
  matchMedia("(prefers-color-scheme: dark)").addEventListener("change", () => { if (!prefs.theme) applyTheme(); });
  $("smaller").addEventListener("click", () => { prefs.size -= 0.1; applySize(); save("size", prefs.size); });
  $("larger").addEventListener("click", () => { prefs.size += 0.1; applySize(); save("size", prefs.size); });
  $("points").addEventListener("change", () => { prefs.points = $("points").checked; save("points", prefs.points); redraw(); });
  document.addEventListener("keydown", (ev) => {
    if (ev.altKey || ev.ctrlKey || ev.metaKey || typing(ev.target)) return;
    if (ev.key === "/") { ev.preventDefault(); $("q").focus(); $("q").select(); }
    else if (ev.key === "ArrowLeft") turn(-1);
    else if (ev.key === "ArrowRight") turn(1);
  });
  window.addEventListener("hashchange", render);
  if (!location.hash || location.hash === "#/") {
    history.replaceState(null, "", hashFor(["kjv"], "John 1"));
  }
  render();
}

start();
