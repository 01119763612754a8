"""Prints the station benchmarks' JSON output as one table, each latency
beside the bare round trip of the same transport measured in the same run."""
import json
import sys


def main(path):
    runs = {}
    for b in json.load(open(path))["benchmarks"]:
        runs[b["name"].split("/iterations")[0].split("/manual_time")[0]] = b
    pty = runs["BM_BarePtyRoundTrip"]["p50_us"]
    seq = runs["BM_BareSeqpacketRoundTrip"]["p50_us"]

    rows = []

    def latency(label, name, base, base_name, prefix=""):
        b = runs.get(name)
        if b is None or b.get("error_occurred"):
            rows.append((label, "-", "-", "-", b.get("error_message", "not run") if b else "not run"))
            return
        p50, p99 = b[prefix + "p50_us"], b[prefix + "p99_us"]
        rows.append((label, us(p50), us(p99), "%.1f x %s" % (p50 / base, base_name),
                     "fixed wait %g ms excluded" % b["fixed_ms"] if prefix else ""))

    def per_call(label, name, base, base_name):
        b = runs[name]
        t = b["real_time"] / 1000.0  # ns -> us
        rows.append((label, us(t), "", "%.2f x %s" % (t / base, base_name), "mean per call"))

    latency("bare pty round trip", "BM_BarePtyRoundTrip", pty, "pty")
    latency("bare seqpacket round trip", "BM_BareSeqpacketRoundTrip", seq, "seqpacket")
    per_call("codec, one message", "BM_Codec", pty, "pty")
    per_call("router, one message", "BM_Router", pty, "pty")
    latency("diag 251 via the stand-in", "BM_Diag251ThroughStandIn", seq, "seqpacket")
    latency("AT query, one write: total", "BM_AtQueryOneWrite", pty, "pty")
    latency("AT query, one write: library", "BM_AtQueryOneWrite", pty, "pty", "own_")
    latency("AT query in two writes: total", "BM_AtQueryTwoWrites", pty, "pty")
    latency("line under 5 bytes: total", "BM_AtLineUnderFiveBytes", pty, "pty")
    latency("line under 5 bytes: library", "BM_AtLineUnderFiveBytes", pty, "pty", "own_")
    b = runs["BM_AtHundredLinesCloseTogether"]
    rows.append(("100 lines close together", us(b["real_time"] * 1000), "", "",
                 "%d of 100 answered right" % b.get("answered_right", 0)))
    for n in (1, 8, 32):
        b = runs.get("BM_DiagClients/%d" % n)
        if b:
            rows.append(("diag, %d client%s" % (n, "s" if n > 1 else ""),
                         "%.0f req/s" % b["req_per_s"], "", "",
                         "%d unmatched replies" % b["unmatched"]))
    latency("factory-sim start to ready", "BM_StartToReady", pty, "pty")
    b = runs["BM_ResidentMemory"]
    rows.append(("resident memory", "%.1f MB idle" % (b["rss_idle_kb"] / 1024),
                 "%.1f MB" % (b["rss_after_kb"] / 1024), "", "after 100 000 diag requests"))

    head = ("measure", "median", "p99", "ratio", "note")
    widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(5)]
    for r in [head] + rows:
        print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())


def us(v):
    if v >= 100000:
        return "%.1f ms" % (v / 1000)
    if v >= 1000:
        return "%.2f ms" % (v / 1000)
    return "%.1f us" % v


if __name__ == "__main__":
    main(sys.argv[1])
