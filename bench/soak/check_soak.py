#!/usr/bin/env python3
"""Checks the database after a soak run against what the clients were told.

  check_soak.py accounts N -- engine args       (the clients' operators)
  check_soak.py snapshot OUT -- engine args     (before the run)
  check_soak.py check SNAPSHOT LOG... -- engine args
  check_soak.py faults SNAPSHOT LOG... -- sqlite FILE   (the check finds seeded faults)

engine args: "sqlite FILE" or "postgres" (psql settings from PG* variables).
The accounts are soak-1 … soak-N (at least two), in 北京 and 宁波 by turns,
with the password of JXC_SOAK_PASSWORD.

Invariants, each on what the run added:
- outcomes: every operation was told an outcome; no deadlock was told; a
  refusal is one that concurrency makes legitimate (the stock changed, already
  reversed, the count closed by another client, the stock short);
- documents: every booking told has its document (one, of its kind, of its
  operator) with the lines that were sent; every new document was told to one
  booking; documents from before changed only in what returns and reversals
  mark on them;
- reversals and returns: a reversal is the one of its original and books
  exactly what was left of it (negated); what a stock-out's line marks as
  returned is what its returns booked, never more than was issued;
- stocktakes: a posted count's document holds exactly its differences
  (counted - book); a voided one has none; counts and states are the ones
  the clients were told; at most one count per storeroom is open;
- ledgers: no row from before is gone or changed; the new rows are exactly
  the rows of the new documents' lines, one each (a transfer line two), in the
  right ledger, storeroom, sign, time and log:
    CK +q issue row (log: the project)        RK +q receipt row
    HC the original's ledger, -q               TK -q issue row (the project)
    PD +d receipt row / |d| issue row (log 盘点)
    DB +q issue row in the source (log 调拨至<target>), and when booked in one
       step (no transit rows) +q receipt row in the target;
    DR +q receipt row in the target            DT -q issue row in the source (log 调拨至<target>)
- transfers in transit: a two-step transfer has one transit row per line,
  sent as its line; received / taken back are what its DR / DT documents
  booked against the line, never more than was sent; a DR stands in the
  target, a DT in the source, each line its transfer's product;
- stocks: one row per product and storeroom, never below zero; each moved as
  its ledgers did (receipts - issues) and as the bookings told say; over all
  storerooms, the stock plus what is in transit moved as the receipts less
  the issues outside transfers.
"""
import collections, json, os, subprocess, sys

STOCKTAKE_LOG = "盘点"
TRANSFER_LOG = "调拨至"
KIND_OF = {"issue": "CK", "receipt": "RK", "transfer": "DB", "reverse": "HC", "return": "TK",
           "stocktake-post": "PD", "transfer-receive": "DR", "transfer-takeback": "DT"}
TRANSFER_KINDS = ("DB", "DR", "DT")
# Refusals another client can cause; anything else a client is told is a fault.
LEGITIMATE = {
    "issue": {"conflict"},
    "receipt": {"conflict", "already-in-stock"},
    "transfer": {"conflict"},
    "transfer-receive": {"over-transit", "nothing-in-transit"},
    "transfer-takeback": {"over-transit", "nothing-in-transit"},
    "reverse": {"already-reversed", "nothing-left", "stock-short"},
    "return": {"already-reversed", "over-return"},
    "stocktake-start": {"already-open"},
    "stocktake-count": {"closed"},
    "stocktake-post": {"closed", "stock-short"},
    "stocktake-void": {"closed"},
}


def query(engine, sql):
    if engine[0] == "sqlite":
        import sqlite3
        c = sqlite3.connect(engine[1], timeout=30)
        rows = [tuple("" if v is None else str(v) for v in r) for r in c.execute(sql)]
        c.close()
        return rows
    out = subprocess.run(["psql", "-X", "-At", "-F", "\t", "-c", sql], check=True,
                         capture_output=True, text=True).stdout
    return [tuple(line.split("\t")) for line in out.splitlines() if line]


def add_accounts(engine, n):
    password = os.environ["JXC_SOAK_PASSWORD"]
    rows = [(100 + k, f"soak-{k}", "北京" if k % 2 else "宁波") for k in range(1, max(n, 2) + 1)]
    if engine[0] == "sqlite":
        import sqlite3
        c = sqlite3.connect(engine[1], timeout=30)
        c.executemany("insert into user_tab (id, username, password, address, state) values (?, ?, ?, ?, 0)",
                      [(i, name, password, place) for i, name, place in rows])
        c.commit()
        c.close()
        return
    # psql quotes the variables (:'name'); they never become statement text.
    # The password comes from the environment, not the command line.
    script = "\\getenv pw JXC_SOAK_PASSWORD\n" + "".join(
        f"insert into user_tab (id, username, password, address, state) "
        f"values ({i}, :'n{i}', :'pw', :'p{i}', 0);\n" for i, _, _ in rows)
    args = ["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1"]
    for i, name, place in rows:
        args += ["-v", f"n{i}={name}", "-v", f"p{i}={place}"]
    subprocess.run(args, input=script, check=True, text=True)


def state(engine):
    stock = collections.defaultdict(list)
    for num, name, place, q in query(engine, "select num, name, place, quantity from tab_total"):
        stock["\x1f".join((num, name, place))].append(int(q) if q != "" else None)
    ledger = collections.Counter()
    for r in query(engine, "select 'in', num, name, brand, unit, specs, quantity, time, place, '' from ru_ku"):
        ledger[r[:6] + (int(r[6]),) + r[7:]] += 1
    for r in query(engine, "select 'out', num, name, brand, unit, specs, quantity, time, place, log from chu_ku"):
        ledger[r[:6] + (int(r[6]),) + r[7:]] += 1
    docs = {}
    for number, kind, time, place, project, account, ref, reversed_by in query(
            engine, "select doc_no, kind, time, place, project, account, ref_no, reversed_by from danju"):
        docs[number] = {"kind": kind, "time": time, "place": place, "project": project, "account": account,
                        "ref": ref, "reversed_by": reversed_by, "lines": []}
    for number, line, num, name, brand, unit, specs, q, project, returned, ref_line in query(
            engine, "select doc_no, line_no, num, name, brand, unit, specs, quantity, project, returned, ref_line "
                    "from danju_mx order by doc_no, line_no"):
        docs[number]["lines"].append({"line": int(line), "product": [num, name, brand, unit, specs], "q": int(q),
                                      "project": project, "returned": int(returned), "ref_line": int(ref_line)})
    counts = {}
    for i, place, st, number in query(engine, "select id, place, state, doc_no from pandian"):
        counts[i] = {"place": place, "state": st, "doc": number, "lines": []}
    for i, line, num, name, brand, unit, specs, book, counted in query(
            engine, "select pandian_id, line_no, num, name, brand, unit, specs, book_qty, counted from pandian_mx "
                    "order by pandian_id, line_no"):
        counts[i]["lines"].append({"line": int(line), "product": [num, name, brand, unit, specs], "book": int(book),
                                   "counted": int(counted) if counted != "" else None})
    transit = {}
    for number, line, source, target, sent, received, back in query(
            engine, "select doc_no, line_no, source, target, sent, received, taken_back from diaobo_zt"):
        transit.setdefault(number, {})[line] = {"source": source, "target": target, "sent": int(sent),
                                                "received": int(received), "back": int(back)}
    return {"stock": stock, "ledger": [[list(k), n] for k, n in ledger.items()], "docs": docs, "counts": counts,
            "transit": transit}


def ledger_of(s):
    return collections.Counter({tuple(k): n for k, n in s["ledger"]})


def doc_rows(docs, number, transit):
    """The ledger rows a document's lines stand for."""
    d = docs[number]
    kind, rows = d["kind"], []
    original = docs.get(d["ref"], {}).get("kind")
    for l in d["lines"]:
        p, q = tuple(l["product"]), l["q"]
        out = ("out",) + p + (q, d["time"], d["place"], l["project"])
        into = ("in",) + p + (q, d["time"], d["place"], "")
        if kind in ("CK", "TK") or (kind == "HC" and original == "CK"):
            rows.append(out)
        elif kind == "RK" or (kind == "HC" and original == "RK"):
            rows.append(into)
        elif kind == "PD":
            rows.append(into if q > 0 else ("out",) + p + (-q, d["time"], d["place"], STOCKTAKE_LOG))
        elif kind == "DB":
            target = l["project"][len(TRANSFER_LOG):] if l["project"].startswith(TRANSFER_LOG) else None
            rows += [out] if number in transit else [out, ("in",) + p + (q, d["time"], target, "")]
        elif kind == "DR":
            rows.append(into)
        elif kind == "DT":
            rows.append(out)
        else:
            rows.append(("unknown", kind, number))
    return rows


def check(before, after, ops):
    violations = []
    bad = violations.append
    docs, was = after["docs"], before["docs"]
    new_docs = {n: d for n, d in docs.items() if n not in was}

    # Outcomes.
    for e in ops:
        o = e.get("outcome", "")
        if not o:
            bad(f"{e['id']}: {e['op']} without an outcome told")
        elif o == "deadlock":
            bad(f"{e['id']}: a deadlock was told: {e.get('message')}")
        elif o not in ("booked", "done") and o not in LEGITIMATE.get(e["op"], ()):
            bad(f"{e['id']}: {e['op']} refused with {o}: {e.get('message')}")
    done = [e for e in ops if e.get("outcome") in ("booked", "done")]

    # The documents the bookings were told, and what they hold.
    def line_key(l):
        return l["product"] + [l["q"], l["project"]]

    claimed = {}
    for e in done:
        if e["op"] not in KIND_OF:
            continue
        number = e.get("doc", "")
        if not number:
            if e["op"] != "stocktake-post":
                bad(f"{e['id']}: {e['op']} booked without a document")
            continue
        if number in claimed:
            bad(f"{number}: told to {claimed[number]['id']} and {e['id']}")
        claimed[number] = e
        d = new_docs.get(number)
        if d is None:
            bad(f"{e['id']}: told {number}, which the run did not write")
            continue
        if d["kind"] != KIND_OF[e["op"]] or d["account"] != e["account"] or d["place"] != e["place"]:
            bad(f"{number}: {d['kind']} of {d['account']} in {d['place']}, "
                f"told to {e['op']} of {e['account']} in {e['place']}")
        if e["op"] in ("issue", "receipt", "transfer"):
            log = TRANSFER_LOG + e.get("target", "") if e["op"] == "transfer" else None
            sent = [[l["num"], l["name"], l["brand"], l["model"], l["unit"], l["q"], log or l["project"]]
                    for l in e["lines"]]
            if [line_key(l) for l in d["lines"]] != sent:
                bad(f"{number}: lines {[line_key(l) for l in d['lines']]}, sent {sent}")
            if log is not None and d["project"] != log:
                bad(f"{number}: transfer project {d['project']!r}, expected {log!r}")
        if e["op"] in ("reverse", "return", "transfer-receive", "transfer-takeback") and d["ref"] != e["target"]:
            bad(f"{number}: booked against {d['ref']!r}, told for {e['target']}")
        if e["op"] == "return" and [(l["ref_line"], l["q"]) for l in d["lines"]] != [(1, -1)]:
            bad(f"{number}: return lines {d['lines']}, one piece of line 1 asked")
    for number in sorted(set(new_docs) - set(claimed)):
        bad(f"{number}: a {new_docs[number]['kind']} document no client was told of")

    # Reversals and returns against their originals. Of a document from
    # before, only what a reversal or return booked against it marks changes.
    touched = set(new_docs) | {d["ref"] for d in new_docs.values() if d["kind"] in ("HC", "TK")}
    for number, d in was.items():
        now = docs.get(number)
        strip = (lambda x: {**x, "reversed_by": "", "lines": [{**l, "returned": 0} for l in x["lines"]]}) \
            if number in touched else (lambda x: x)
        if now is None or strip(now) != strip(d):
            bad(f"{number}: a document from before the run was changed or removed")
    reversals = collections.defaultdict(list)
    returned = collections.Counter()
    for number, d in docs.items():
        if d["kind"] == "HC":
            reversals[d["ref"]].append(number)
        if d["kind"] == "TK":
            for l in d["lines"]:
                returned[(d["ref"], l["ref_line"])] -= l["q"]
    for number in sorted(touched):
        d = docs.get(number)
        if d is None:
            bad(f"{number}: referred to but not found")
            continue
        rev = reversals.get(number, [])
        if len(rev) > 1 or (d["reversed_by"] or "") != (rev[0] if rev else ""):
            bad(f"{number}: marked reversed by {d['reversed_by']!r}, reversals {rev}")
        if d["kind"] == "CK":
            for l in d["lines"]:
                back = returned[(number, l["line"])]
                if l["returned"] != back or not 0 <= back <= l["q"]:
                    bad(f"{number} line {l['line']}: issued {l['q']}, marked returned {l['returned']}, "
                        f"returns booked {back}")
        if d["kind"] in ("HC", "TK"):
            original = docs.get(d["ref"])
            if original is None or original["kind"] not in (("CK", "RK") if d["kind"] == "HC" else ("CK",)):
                bad(f"{number}: booked against {d['ref']!r}, which cannot take it")
                continue
            if d["place"] != original["place"]:
                bad(f"{number}: in {d['place']}, its original in {original['place']}")
            by_line = {l["line"]: l for l in original["lines"]}
            if d["kind"] == "HC":
                # What was left: a stock-out's lines less what came back before.
                left = [(l["line"], l["product"], -(l["q"] - (l["returned"] if original["kind"] == "CK" else 0)),
                         l["project"]) for l in original["lines"]]
                want = [x for x in left if x[2] < 0]
                got = [(l["ref_line"], l["product"], l["q"], l["project"]) for l in d["lines"]]
                if got != want:
                    bad(f"{number}: reverses {got}, the original left {want}")
            else:
                for l in d["lines"]:
                    o = by_line.get(l["ref_line"])
                    if o is None or o["product"] != l["product"] or o["project"] != l["project"] or l["q"] >= 0:
                        bad(f"{number}: return line {l} does not match {d['ref']}")

    # Transfers in transit.
    transit, transit_was = after.get("transit", {}), before.get("transit", {})
    settled = collections.Counter()
    for number, d in docs.items():
        if d["kind"] not in ("DR", "DT"):
            continue
        original = docs.get(d["ref"])
        rows = transit.get(d["ref"])
        if original is None or original["kind"] != "DB" or rows is None:
            bad(f"{number}: booked against {d['ref']!r}, no transfer in transit")
            continue
        target = original["project"][len(TRANSFER_LOG):]
        if d["place"] != (target if d["kind"] == "DR" else original["place"]):
            bad(f"{number}: in {d['place']}, its transfer from {original['place']} to {target}")
        by_line = {l["line"]: l for l in original["lines"]}
        for l in d["lines"]:
            o = by_line.get(l["ref_line"])
            if o is None or o["product"] != l["product"] or (l["q"] > 0) != (d["kind"] == "DR"):
                bad(f"{number}: line {l} does not match {d['ref']}")
            settled[(d["ref"], str(l["ref_line"]), d["kind"])] += abs(l["q"])
    for number, rows in transit.items():
        d = docs.get(number)
        if d is None or d["kind"] != "DB":
            bad(f"transit rows of {number}, which is no transfer")
            continue
        if number not in transit_was and number not in new_docs:
            bad(f"{number}: transit rows added to a transfer from before the run")
        if sorted(int(k) for k in rows) != [l["line"] for l in d["lines"]]:
            bad(f"{number}: transit rows of lines {sorted(rows)}, the transfer has {len(d['lines'])}")
        for line, z in rows.items():
            l = next((x for x in d["lines"] if str(x["line"]) == line), None)
            if l is not None and z["sent"] != l["q"]:
                bad(f"{number} line {line}: sent {z['sent']}, the transfer moved {l['q']}")
            if z["source"] != d["place"] or TRANSFER_LOG + z["target"] != d["project"]:
                bad(f"{number} line {line}: in transit from {z['source']} to {z['target']}")
            if (z["received"], z["back"]) != (settled[(number, line, "DR")], settled[(number, line, "DT")]):
                bad(f"{number} line {line}: received {z['received']}, taken back {z['back']}; "
                    f"its documents booked {settled[(number, line, 'DR')]} and {settled[(number, line, 'DT')]}")
            if z["received"] + z["back"] > z["sent"] or min(z["received"], z["back"]) < 0:
                bad(f"{number} line {line}: sent {z['sent']}, received {z['received']}, taken back {z['back']}")
    for e in done:
        if e["op"] == "transfer" and e.get("doc") in new_docs and "transit" in after and e["doc"] not in transit:
            bad(f"{e['doc']}: dispatched without transit rows")

    # Stocktakes.
    started = {str(e["count"]): e for e in done if e["op"] == "stocktake-start"}
    counts, counts_was = after["counts"], before["counts"]
    saved = {(str(e["count"]), s["line"], s["counted"]) for e in done if e["op"] == "stocktake-count"
             for s in e["lines"]}
    told = collections.defaultdict(list)
    for e in done:
        if e["op"] in ("stocktake-post", "stocktake-void"):
            told[str(e["count"])].append(e["op"])
    for i in sorted(set(counts) - set(counts_was), key=int):
        c = counts[i]
        if i not in started or started[i]["place"] != c["place"]:
            bad(f"count {i} in {c['place']}: no client was told it started")
        for l in c["lines"]:
            if l["counted"] is not None and (i, l["line"], l["counted"]) not in saved:
                bad(f"count {i} line {l['line']}: counted {l['counted']}, which no client saved")
        closed = {"posted": ["stocktake-post"], "void": ["stocktake-void"], "open": []}.get(c["state"])
        if told.get(i, []) != closed:
            bad(f"count {i}: {c['state']}, clients were told {told.get(i, [])}")
        diffs = [[*l["product"], l["counted"] - l["book"], STOCKTAKE_LOG if l["counted"] < l["book"] else ""]
                 for l in c["lines"] if l["counted"] is not None and l["counted"] != l["book"]]
        if c["state"] == "posted":
            d = docs.get(c["doc"])
            if d is None and diffs:
                bad(f"count {i}: posted without a document, differences {diffs}")
            if d is not None and (d["kind"] != "PD" or d["place"] != c["place"] or
                                  [line_key(l) for l in d["lines"]] != diffs):
                bad(f"count {i}: document {c['doc']} {[line_key(l) for l in d['lines']]}, differences {diffs}")
        elif c["doc"]:
            bad(f"count {i}: {c['state']} with document {c['doc']}")
    posts = {str(e["count"]): e.get("doc", "") for e in done if e["op"] == "stocktake-post"}
    for i, number in posts.items():
        if counts.get(i, {}).get("doc", "") != number:
            bad(f"count {i}: posted as {number!r}, holds {counts.get(i, {}).get('doc')!r}")
    open_counts = collections.Counter(c["place"] for c in counts.values() if c["state"] == "open")
    for place, n in open_counts.items():
        if n > 1:
            bad(f"{place}: {n} open counts")

    # Ledgers: nothing from before gone; the new rows are the new documents' rows.
    l0, l1 = ledger_of(before), ledger_of(after)
    if l0 - l1:
        bad(f"{sum((l0 - l1).values())} ledger rows from before the run gone or changed")
    added = l1 - l0
    expected_rows = collections.Counter(r for number in new_docs for r in doc_rows(docs, number, transit))
    for row, n in sorted((expected_rows - added).items()):
        bad(f"document line without its ledger row ({n}x): {row}")
    for row, n in sorted((added - expected_rows).items()):
        bad(f"ledger row without its document line ({n}x): {row}")

    # Stocks: as the ledgers moved, and as the bookings told say.
    moved = collections.Counter()
    for row, n in added.items():
        moved["\x1f".join((row[1], row[2], row[8]))] += n * row[6] * (1 if row[0] == "in" else -1)
    told_moves = collections.Counter()
    for e in done:
        if e["op"] in ("issue", "receipt", "transfer"):
            for l in e["lines"]:
                key = "\x1f".join((l["num"], l["name"], e["place"]))
                told_moves[key] += l["q"] if e["op"] == "receipt" else -l["q"]
                if e["op"] == "transfer" and e.get("doc") not in transit:
                    told_moves["\x1f".join((l["num"], l["name"], e["target"]))] += l["q"]
        elif e["op"] in ("transfer-receive", "transfer-takeback"):
            for l in e["lines"]:
                told_moves["\x1f".join((l["num"], l["name"], e["place"]))] += l["q"]
        elif e.get("doc") in new_docs and e["op"] in ("reverse", "return", "stocktake-post"):
            # The quantities the checks above found right for the document.
            d = new_docs[e["doc"]]
            sign = -1 if d["kind"] == "TK" or (d["kind"] == "HC" and docs.get(d["ref"], {}).get("kind") == "CK") \
                else 1
            for l in d["lines"]:
                told_moves["\x1f".join(l["product"][:2] + [d["place"]])] += sign * l["q"]
    for key in sorted(set(before["stock"]) | set(after["stock"]) | set(moved) | set(told_moves)):
        rows = after["stock"].get(key, [])
        if len(rows) > 1:
            bad(f"{key!r}: {len(rows)} stock rows")
        start = sum(v or 0 for v in before["stock"].get(key, []))
        now = sum(v or 0 for v in rows)
        if now < 0:
            bad(f"{key!r}: stock {now}")
        if now - start != moved[key]:
            bad(f"{key!r}: stock moved {now - start}, its ledgers {moved[key]}")
        if now - start != told_moves[key]:
            bad(f"{key!r}: stock moved {now - start}, the bookings told {told_moves[key]}")

    # Over all storerooms: the stock plus what is in transit moved as the
    # receipts less the issues outside transfers (dispatches, receipts of
    # transfers, take-backs).
    transfer_rows = collections.Counter(r for number, d in new_docs.items() if d["kind"] in TRANSFER_KINDS
                                        for r in doc_rows(docs, number, transit))
    outside = collections.Counter()
    for row, n in (added - transfer_rows).items():
        outside["\x1f".join(row[1:3])] += n * row[6] * (1 if row[0] == "in" else -1)
    stock_total = collections.Counter()
    for key in set(before["stock"]) | set(after["stock"]):
        product = "\x1f".join(key.split("\x1f")[:2])
        stock_total[product] += sum(v or 0 for v in after["stock"].get(key, []))
        stock_total[product] -= sum(v or 0 for v in before["stock"].get(key, []))
    for zt, sign in ((transit, 1), (transit_was, -1)):
        for number, rows in zt.items():
            for line, z in rows.items():
                l = next((x for x in docs.get(number, {"lines": []})["lines"] if str(x["line"]) == line), None)
                if l is not None:
                    stock_total["\x1f".join(l["product"][:2])] += sign * (z["sent"] - z["received"] - z["back"])
    for product in sorted(set(stock_total) | set(outside)):
        if stock_total[product] != outside[product]:
            bad(f"{product!r}: stock and transit moved {stock_total[product]}, "
                f"receipts less issues outside transfers {outside[product]}")

    # A run whose bookings of a kind were all refused shows nothing of that kind.
    tries = collections.Counter(e["op"] for e in ops)
    for op in KIND_OF:
        if tries[op] >= 10 and not any(e["op"] == op and e.get("doc") for e in done):
            bad(f"{op}: {tries[op]} tries, not one booked with its document")
    return violations


# Faults seeded one at a time into a copy of the embedded database (or into
# what the clients were told) after a run: the check must find each, or its
# silence proves nothing.
FAULTS = [
    ("a stocktake shortage booked with the document's sign",
     "update chu_ku set quantity = -quantity where rowid = (select max(rowid) from chu_ku where log = '盘点')"),
    ("a stocktake surplus booked as a shortage",
     "create temp table f as select max(r.rowid) as id from ru_ku r join danju d on d.kind = 'PD' "
     "and d.time = r.time and d.place = r.place join danju_mx l on l.doc_no = d.doc_no and l.num = r.num "
     "and l.name = r.name and l.quantity = r.quantity; "
     "insert into chu_ku (num, name, brand, unit, specs, quantity, time, place, log) select num, name, brand, "
     "unit, specs, quantity, time, place, '盘点' from ru_ku where rowid = (select id from f); "
     "delete from ru_ku where rowid = (select id from f)"),
    ("a transfer's receipt booked into its source storeroom",
     "update ru_ku set place = (select o.place from danju d join danju o on o.doc_no = d.ref_no "
     "where d.kind = 'DR' and d.time = ru_ku.time and d.place = ru_ku.place) "
     "where rowid = (select max(r.rowid) from ru_ku r join danju d on d.kind = 'DR' and d.time = r.time "
     "and d.place = r.place)"),
    ("a transit row received beyond what its documents booked",
     "update diaobo_zt set received = received + 1 where rowid = (select max(rowid) from diaobo_zt "
     "where sent - received - taken_back > 0)"),
    ("a stock-out booked twice in the ledger",
     "insert into chu_ku select * from chu_ku where rowid = (select max(rowid) from chu_ku where log like 'c%-%' "
     "and quantity > 0)"),
    ("a stock row one off",
     "update tab_total set quantity = quantity + 1 where rowid = (select max(rowid) from tab_total)"),
    ("a return marked on the stock-out but not booked",
     "update danju_mx set returned = returned + 1 where rowid = (select max(rowid) from danju_mx "
     "where doc_no like 'CK%' and returned < quantity)"),
    ("a reversal the original does not know of",
     "update danju set reversed_by = null where rowid = (select max(rowid) from danju where reversed_by is not null)"),
    ("a posted count that is not the one its document booked",
     "update pandian_mx set counted = counted + 1 where rowid = (select max(rowid) from pandian_mx "
     "where counted is not null and pandian_id in (select id from pandian where state = 'posted'))"),
    ("a booking told as refused that was booked", None),
]


def seed_faults(before, ops, path):
    """Runs the check once per fault; the number of faults it missed."""
    import shutil, sqlite3, tempfile
    missed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, sql in FAULTS:
            copy = os.path.join(tmp, "fault.sqlite")
            shutil.copyfile(path, copy)
            told = ops
            if sql is None:
                first = next(i for i, e in enumerate(ops) if e.get("outcome") == "booked")
                told = ops[:first] + [{**ops[first], "outcome": "conflict", "doc": ""}] + ops[first + 1:]
            else:
                c = sqlite3.connect(copy)
                c.executescript("begin; " + sql + "; commit;")
                changed = c.total_changes
                c.close()
                if not changed:
                    print(f"  not seeded (the run left nothing to change): {name}")
                    continue
            found = check(before, json.loads(json.dumps(state(["sqlite", copy]))), told)
            print(f"  {'found' if found else 'MISSED'}: {name}" + (f" ({found[0]})" if found else ""))
            missed += not found
    return missed


def main():
    sep = sys.argv.index("--")
    mode, rest, engine = sys.argv[1], sys.argv[2:sep], sys.argv[sep + 1:]
    if mode == "accounts":
        add_accounts(engine, int(rest[0]))
        return 0
    if mode == "snapshot":
        json.dump(state(engine), open(rest[0], "w"))
        return 0
    before = json.load(open(rest[0]))
    ops = [json.loads(line) for path in rest[1:] for line in open(path, encoding="utf-8") if line.strip()]
    if mode == "faults":
        print("seeded faults:")
        missed = seed_faults(before, ops, engine[1])
        print(f"seeded faults missed: {missed}")
        return 1 if missed else 0
    after = json.loads(json.dumps(state(engine)))  # the snapshot's form (lists, string keys)
    violations = check(before, after, ops)

    told = collections.Counter((e["op"], e.get("outcome", "")) for e in ops)
    booked = sum(n for (_, o), n in told.items() if o in ("booked", "done"))
    print(f"outcomes: {booked} booked or done, {sum(told.values()) - booked} refused and told")
    for (op, o), n in sorted(told.items()):
        print(f"  {op:16} {o:18} {n}")
    kinds = collections.Counter(d["kind"] for n, d in after["docs"].items() if n not in before["docs"])
    print("documents written: " + ", ".join(f"{k} {n}" for k, n in sorted(kinds.items())))
    print(f"invariant violations: {len(violations)}")
    for v in violations[:50]:
        print("  " + v)
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main())
