"""Prints the station benchmarks' JSON output as one table, each figure
beside its baseline of the same run and their ratio where the two measure
the same kind of thing."""
import json
import sys

# Fewer samples than this give no 99th percentile.
MIN_P99_SAMPLES = 200


def main(path):
    runs = {}
    for b in json.load(open(path))["benchmarks"]:
        runs[b["name"].split("/iterations")[0].split("/manual_time")[0]] = b
    rows = []

    def get(name):
        b = runs.get(name)
        if b is None or b.get("error_occurred"):
            return None, (b.get("error_message", "not run") if b else "not run")
        return b, ""

    def p99(b, prefix):
        return us(b[prefix + "p99_us"]) if b.get(prefix + "samples", 0) >= MIN_P99_SAMPLES else "-"

    def latency(label, name, base, base_label, prefix="", note=""):
        b, err = get(name)
        if b is None:
            rows.append((label, "-", "-", "-", err))
            return
        p50 = b[prefix + "p50_us"]
        ratio = "%.2f x %s" % (p50 / base, base_label) if base else ""
        rows.append((label, us(p50) if p50 >= 0 else "-" + us(-p50), p99(b, prefix), ratio,
                     note or "%d samples" % b.get(prefix + "samples", 0)))

    def per_call(label, name, base, base_label, note="mean per call"):
        b, err = get(name)
        if b is None:
            rows.append((label, "-", "-", "-", err))
            return
        t = b["real_time"] / 1000.0  # ns -> us
        rows.append((label, us(t), "", "%.2f x %s" % (t / base, base_label), note))

    pty = runs["BM_BarePtyRoundTrip"]["p50_us"]
    seq = runs["BM_BareSeqpacketRoundTrip"]["p50_us"]
    write = runs["BM_BareWrite"]["real_time"] / 1000.0

    latency("bare pty round trip", "BM_BarePtyRoundTrip", pty, "pty")
    latency("bare seqpacket round trip", "BM_BareSeqpacketRoundTrip", seq, "seqpacket")
    per_call("bare write of a log line", "BM_BareWrite", write, "write")
    per_call("log line dropped by its level", "BM_LogLineDropped", write, "write")
    per_call("log line written", "BM_LogLineWritten", write, "write")
    per_call("codec, one message", "BM_Codec", pty, "pty")
    per_call("router, one message", "BM_Router", pty, "pty")
    latency("diag 251 via the stand-in", "BM_Diag251ThroughStandIn", seq, "seqpacket")

    b, err = get("BM_Diag62OneClient")
    if b:
        latency("diag 6/2, kept connection", "BM_Diag62OneClient", b["bare_p50_us"], "bare echo",
                note="bare echo server %s, alternating for 1 s" % us(b["bare_p50_us"]))
    else:
        rows.append(("diag 6/2, kept connection", "-", "-", "-", err))

    for label, name in (("AT query, one write", "BM_AtQueryOneWrite"),
                        ("AT query in two writes", "BM_AtQueryTwoWrites"),
                        ("line under 5 bytes", "BM_AtLineUnderFiveBytes")):
        b, err = get(name)
        if b is None:
            rows.append((label, "-", "-", "-", err))
            continue
        floor = b["floor_p50_us"]
        latency(label + ": total", name, floor, "floor")
        latency(label + ": floor", name, 0, "", "floor_",
                "same shape without the library, alternating")
        latency(label + ": library", name, 0, "", "own_",
                "total less the floor of its pair")
    b, err = get("BM_AtHundredLinesCloseTogether")
    rows.append(("100 lines close together", us(b["real_time"] * 1000) if b else "-", "", "",
                 "%d of 100 answered right" % b.get("answered_right", 0) if b else err))

    for n in (1, 2, 4, 8, 15, 32):
        b, err = get("BM_DiagClients/%d" % n)
        if b is None:
            continue
        rows.append(("diag 6/2, %d client%s" % (n, "s" if n > 1 else ""),
                     "%.0f req/s" % b["req_per_s"], "",
                     "%.3f x bare echo" % (b["req_per_s"] / b["bare_req_per_s"]),
                     "bare echo %.0f req/s; 1 s each; %d unmatched"
                     % (b["bare_req_per_s"], b["unmatched"])))
    latency("factory-sim start to ready", "BM_StartToReady", 0, "")
    idle, err = get("BM_FreshPhoneIdleMemory")
    after, err2 = get("BM_ResidentMemory")
    if idle:
        rows.append(("resident memory, fresh phone", mb(idle["rss_idle_kb"] * 1024), "", "",
                     "before any request"))
    if idle and after:
        rows.append(("resident memory after 300 000 requests", mb(after["rss_after_kb"] * 1024),
                     "", "%.2f x fresh" % (after["rss_after_kb"] / idle["rss_idle_kb"]),
                     "8 clients on kept connections; %d unmatched" % after["unmatched"]))
    if after:
        left = after["stderr_bytes"] + after["transcript_bytes"]
        rows.append(("log left after 300 000 requests", mb(left), "", "",
                     "standard error's file %s, transcript %s in %d files"
                     % (mb(after["stderr_bytes"]), mb(after["transcript_bytes"]),
                        after["transcript_files"])))
    held, err = get("BM_HeldConnections")
    if held:
        rows.append(("threads, 1500 connections held", "%d" % held["threads_held"], "", "",
                     "%d before they came; %d unmatched" % (held["threads_idle"],
                                                             held["unmatched"])))
        rows.append(("resident memory, 1500 held", mb(held["rss_held_kb"] * 1024), "", "",
                     "%s before they came, %s once they closed"
                     % (mb(held["rss_before_kb"] * 1024), mb(held["rss_closed_kb"] * 1024))))

    head = ("measure", "median/value", "p99", "ratio", "note")
    widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(5)]
    for r in [head] + rows:
        print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())


def mb(v):
    return "%.1f MB" % (v / 1048576.0)


def us(v):
    if v >= 100000:
        return "%.1f ms" % (v / 1000)
    if v >= 1000:
        return "%.2f ms" % (v / 1000)
    if v < 1:
        return "%.0f ns" % (v * 1000)
    return "%.1f us" % v


if __name__ == "__main__":
    main(sys.argv[1])
