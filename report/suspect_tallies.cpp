// The tallies' side of the suspects: one run into the maps. Called for every run of a
// gigabyte of records: a run finds its entries without making a string, and makes one only
// for a place seen the first time.
#include "report/suspects.h"

namespace {

template <typename Tally>
Tally& Entry(TalliesByName<Tally>& tallies, std::string_view name) {
    auto found = tallies.find(name);
    if (found == tallies.end()) {
        found = tallies.emplace(std::string(name), Tally()).first;
    }
    return found->second;
}

}  // namespace

std::string_view AdapterKey(std::string_view adapterLabel) {
    // Records label a USB adapter "VID:PID SERIAL @SOCKET", the serial number and the socket
    // each only when known.
    const size_t socket = adapterLabel.rfind(" @");
    if (socket == std::string_view::npos) {
        return adapterLabel;
    }
    const std::string_view ids = adapterLabel.substr(0, socket);
    const bool serialNumber = ids.find(' ') != std::string_view::npos;
    return serialNumber ? ids : adapterLabel;
}

void SuspectTallies::Add(const SuspectRun& run) {
    if (run.verdict == RunVerdict::NotCounted) {
        return;
    }
    BenchTally& bench = Entry(benches, run.host);
    const std::string_view adapter = AdapterKey(run.adapter);

    PortTally& port = Entry(bench.ports, run.port);
    port.runs.Add(run.verdict, run.stop);
    ++Entry(port.adapters, adapter);

    AdapterTally& byAdapter = Entry(bench.adapters, adapter);
    byAdapter.runs.Add(run.verdict, run.stop);
    ++Entry(byAdapter.ports, run.port);

    ImageTally& image = Entry(bench.images, run.imageSha256);
    image.runs.Add(run.verdict, run.stop);
    if (image.file != run.imageFile) {
        image.file.assign(run.imageFile.data(), run.imageFile.size());
    }
}

std::map<std::string, RunTally> PortRuns(const BenchTally& bench) {
    std::map<std::string, RunTally> ports;
    for (const auto& port : bench.ports) {
        ports[port.first] = port.second.runs;
    }
    return ports;
}
