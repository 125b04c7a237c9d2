#!/usr/bin/env python3
"""Checks the database after a soak run against what the clients were told.

  check_soak.py snapshot OUT  -- engine args    (before the run)
  check_soak.py check SNAPSHOT LOG... -- engine args

engine args: "sqlite FILE" or "postgres" (psql settings from PG* variables).
Invariants: every stock equals its start + receipts - issues booked (returns
and reversals of stock-outs add back, reversals of receipts take off); every
stock moved exactly as its ledgers did (stock = receipts - issues, red-ink
rows included); the ledgers hold exactly the bookings reported as booked;
every document line has its ledger row; the sum of a product's stock over
the storerooms moved only by receipts and issues that are not transfers
(transfer issues carry the log "调拨至…", transfer receipts are the lines of
the DB documents); every refusal was told (an outcome);
no deadlock was told; no stock row is duplicated.
"""
import collections, json, subprocess, sys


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


def state(engine):
    stock = collections.defaultdict(list)
    for num, name, place, q in query(engine, "select num, name, place, quantity from tab_total"):
        stock["\x1f".join((num, name, place))].append(int(q) if q != "" else None)
    receipts = {}
    for num, name, place, n, s in query(
            engine, "select num, name, place, count(*), sum(quantity) from ru_ku group by num, name, place"):
        receipts["\x1f".join((num, name, place))] = [int(n), int(s or 0)]
    issues = {}
    for log, n, s in query(engine, "select log, count(*), sum(quantity) from chu_ku group by log"):
        issues[log] = [int(n), int(s or 0)]
    issued = {}
    for num, name, place, s in query(
            engine, "select num, name, place, sum(quantity) from chu_ku group by num, name, place"):
        issued["\x1f".join((num, name, place))] = int(s or 0)
    # Document lines without their ledger row (same content, as often as the
    # lines carry it): red-ink rows of the issue ledger and receipts alike.
    untied = 0
    for (n,) in query(engine, """
        select count(*) from danju_mx l join danju d on d.doc_no = l.doc_no
        where not exists (select 1 from chu_ku c where c.num = l.num and c.name = l.name
                          and c.quantity = l.quantity and c.time = d.time and c.place = d.place
                          and c.log = l.project)
          and not exists (select 1 from ru_ku r where r.num = l.num and r.name = l.name
                          and r.quantity = l.quantity and r.time = d.time and r.place = d.place)"""):
        untied = int(n)
    # Per product over every storeroom: the stock, both ledgers, and the
    # transfers' share of each.
    def per_product(sql):
        return {"\x1f".join(r[:2]): int(r[2] or 0) for r in query(engine, sql)}
    totals = {
        "stock": per_product("select num, name, sum(quantity) from tab_total group by num, name"),
        "receipts": per_product("select num, name, sum(quantity) from ru_ku group by num, name"),
        "issues": per_product("select num, name, sum(quantity) from chu_ku group by num, name"),
        "transfer_issues": per_product(
            "select num, name, sum(quantity) from chu_ku where log like '调拨至%' group by num, name"),
        "transfer_receipts": per_product(
            "select l.num, l.name, sum(l.quantity) from danju_mx l join danju d on d.doc_no = l.doc_no "
            "where d.kind = 'DB' group by l.num, l.name"),
    }
    return {"stock": stock, "receipts": receipts, "issues": issues, "issued": issued, "untied": untied,
            "totals": totals}


def main():
    sep = sys.argv.index("--")
    mode, rest, engine = sys.argv[1], sys.argv[2:sep], sys.argv[sep + 1:]
    if mode == "snapshot":
        json.dump(state(engine), open(rest[0], "w"))
        return 0
    before = json.load(open(rest[0]))
    after = state(engine)
    violations = []
    told = collections.Counter()
    expected = collections.Counter()
    receipts = collections.defaultdict(lambda: [0, 0])
    issue_ids = {}
    counter = collections.defaultdict(lambda: [0, 0])  # issue id: red-ink rows, their sum
    for path in rest[1:]:
        for line in open(path, encoding="utf-8"):
            f = line.rstrip("\n").split("\t")
            kind, bid, key, q, outcome = f[0], f[1], "\x1f".join(f[2:5]), int(f[5]), f[6]
            if not outcome:
                violations.append(f"{bid}: refusal not told")
            if outcome == "deadlock":
                violations.append(f"{bid}: a deadlock was told")
            told[(kind, outcome)] += 1
            if outcome != "booked":
                if kind == "issue":
                    issue_ids[bid] = None
                continue
            if kind in ("return", "reverse-issue"):
                # Red-ink issue rows for the original's project (its issue id).
                expected[key] += q
                counter[f[7]][0] += 1
                counter[f[7]][1] -= q
                continue
            if kind == "transfer":
                # Out of the source as an issue, into the target as a receipt.
                target = "\x1f".join(f[2:4] + [f[7]])
                expected[key] -= q
                expected[target] += q
                receipts[target][0] += 1
                receipts[target][1] += q
                continue
            if kind == "reverse-receipt":
                expected[key] -= q
                receipts[key][0] += 1
                receipts[key][1] -= q
                continue
            if kind == "issue":
                expected[key] -= q
                issue_ids[bid] = q
            else:
                expected[key] += q
                receipts[key][0] += 1
                receipts[key][1] += q
    keys = set(before["stock"]) | set(after["stock"]) | set(expected)
    for key in sorted(keys):
        rows = after["stock"].get(key, [])
        if len(rows) > 1:
            violations.append(f"{key!r}: {len(rows)} stock rows")
        start = sum(v or 0 for v in before["stock"].get(key, []))
        now = sum(v or 0 for v in rows)
        if now != start + expected[key]:
            violations.append(f"{key!r}: stock {now}, expected {start} + {expected[key]}")
        moved = (after["receipts"].get(key, [0, 0])[1] - before["receipts"].get(key, [0, 0])[1]) - \
                (after["issued"].get(key, 0) - before.get("issued", {}).get(key, 0))
        if now - start != moved:
            violations.append(f"{key!r}: stock moved {now - start}, ledgers receipts - issues {moved}")
        got = after["receipts"].get(key, [0, 0])
        was = before["receipts"].get(key, [0, 0])
        if [got[0] - was[0], got[1] - was[1]] != receipts[key]:
            violations.append(f"{key!r}: receipt ledger +{got[0]-was[0]} rows/+{got[1]-was[1]}, "
                              f"booked {receipts[key][0]} rows/{receipts[key][1]}")
    for bid, q in issue_ids.items():
        row = after["issues"].get(bid)
        if q is None and row:
            violations.append(f"{bid}: refused but in the issue ledger")
        want = [1 + counter[bid][0], q + counter[bid][1]] if q is not None else None
        if q is not None and row != want:
            violations.append(f"{bid}: booked {q} (red-ink {counter[bid]}) but issue ledger has {row}")
    t0, t1 = before.get("totals", {}), after["totals"]
    for product in sorted(set(t1["stock"]) | set(t0.get("stock", {}))):
        def delta(name):
            return t1[name].get(product, 0) - t0.get(name, {}).get(product, 0)
        outside = (delta("receipts") - delta("transfer_receipts")) - (delta("issues") - delta("transfer_issues"))
        if delta("stock") != outside:
            violations.append(f"{product!r}: sum over storerooms moved {delta('stock')}, "
                              f"receipts - issues without transfers {outside}")
    if after["untied"] != before.get("untied", 0):
        violations.append(f"{after['untied'] - before.get('untied', 0)} document lines without their ledger row")
    soak_ledger = {k for k in after["issues"] if k.startswith("c") and "-" in k} - set(before["issues"])
    for extra in soak_ledger - set(issue_ids):
        violations.append(f"{extra}: in the issue ledger but never reported")
    booked = sum(n for (k, o), n in told.items() if o == "booked")
    print(f"outcomes: {booked} booked, {sum(told.values()) - booked} refused and told")
    for (k, o), n in sorted(told.items()):
        print(f"  {k:8} {o:18} {n}")
    print(f"invariant violations: {len(violations)}")
    for v in violations[:50]:
        print("  " + v)
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main())
