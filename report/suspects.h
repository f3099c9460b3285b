// The places of a bench that fail more often than the rest of it, read from records: a port
// behind a bad cable, an adapter that drops bytes; and a bench whose ports all fail alike,
// where the image or the boards stand out instead. The tallies are filled one run at a time
// with a map increment or two per run and grow with the benches, ports, adapters and images,
// never with the runs; FindSuspects then applies the rule to them.
//
// The rule, per bench (host):
// - A port is suspect when it has at least kSuspectRuns counted runs and its failures stand
//   above those of the bench's other ports by the one-sided exact test at p < kSuspectP.
// - A USB adapter (by serial number, else by VID:PID and socket; AdapterKey) the same, against
//   the bench's runs on other adapters; a port without one (a built-in port) is its own adapter. An
//   adapter that travelled between benches is tested on each bench with its runs there: benches
//   differ in their boards and images, and a bench's rest is the fair measure of its own places. An
//   adapter whose runs are exactly those of one port (it stayed on that port, the only adapter
//   there) is told once, as the port.
// - A bench fails alike when no port or adapter of it is suspect, at least two of its ports have
//   kSuspectRuns runs each and none of them stands below the rest by the same test (the test
//   run both ways: the ports do not differ), and it fails often: at least kSuspectRuns failures
//   and half of its runs, or its failures stand above the other benches' by the test. Such a
//   bench is told once, and then each of its images (by SHA-256) whose failures stand above
//   the bench's runs with other images by the test.
// Tallies with counts runs cannot give (RunTally::Possible) are refused by the test and make no
// suspect; nothing is computed from them that could fail or give a NaN.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "report/run_tally.h"

constexpr double kSuspectP = 0.001;
constexpr int64_t kSuspectRuns = 10;

// One run as the tallies take it; the texts are borrowed for the call.
struct SuspectRun {
    std::string_view host;
    std::string_view port;
    // The port's adapter as records label it: "1a86:7523 A7 @1-1.3", "0403:6001 @2-1",
    // or what a port without one is.
    std::string_view adapter;
    std::string_view imageSha256;
    std::string_view imageFile;  // the image's file name, without its folder
    RunVerdict verdict = RunVerdict::NotCounted;
    RunStop stop;
};

// The adapter as the rule tells adapters apart: VID:PID and serial number when it has one
// ("1a86:7523 A7"), else the whole label (VID:PID and socket, or what the port is). A part of
// the label.
std::string_view AdapterKey(std::string_view adapterLabel);
// Whether the label (or its key) is a USB adapter's; any other port, a built-in one, tells
// one port from another no better than its name does, and is its own adapter.
bool UsbAdapter(std::string_view label);

template <typename Tally>
using TalliesByName = std::map<std::string, Tally, std::less<>>;

struct PortTally {
    RunTally runs;
    TalliesByName<int64_t> adapters;  // counted runs per adapter key
};

struct AdapterTally {
    RunTally runs;
    TalliesByName<int64_t> ports;  // counted runs per port
};

struct ImageTally {
    RunTally runs;
    std::string file;  // as last recorded
};

struct BenchTally {
    TalliesByName<PortTally> ports;
    TalliesByName<AdapterTally> adapters;  // USB adapters only
    TalliesByName<ImageTally> images;      // by SHA-256
};

struct SuspectTallies {
    TalliesByName<BenchTally> benches;  // by host

    // A run that does not count (RunVerdict::NotCounted) changes nothing.
    void Add(const SuspectRun& run);
};

// A bench's records per port, as the bench's live watch takes them at its start.
std::map<std::string, RunTally> PortRuns(const BenchTally& bench);

enum class SuspectKind { Port, Adapter, BenchFailsAlike, Image };

struct Suspect {
    SuspectKind kind = SuspectKind::Port;
    std::string host;
    // Port: its name; Adapter: the ports it was on, most runs first, joined by ", ".
    std::string port;
    // Port: the adapters it had, most runs first, joined by ", "; Adapter: its key.
    std::string adapter;
    // Image: its file name and SHA-256; BenchFailsAlike: the image that stands out when one
    // does, else empty.
    std::string image;
    std::string sha256;
    // The place's counted runs and failures, and the rest's it was tested against: the bench's
    // other ports, adapters or images; for BenchFailsAlike the other benches.
    int64_t runs = 0;
    int64_t failed = 0;
    int64_t restRuns = 0;
    int64_t restFailed = 0;
    double pValue = 1;
    StopTally stops;  // where the place's failures stopped
    // In Russian, UTF-8: "COM7 (1a86:7523 A7): 21 неудача из 30, на остальных портах стенда
    // 32 из 870; 21 из 21 — до первого ответа платы".
    std::string evidence;
};

// Per bench in the hosts' order: its suspect ports, then adapters (each strongest first), then
// the bench failing alike and its images.
std::vector<Suspect> FindSuspects(const SuspectTallies& tallies);
