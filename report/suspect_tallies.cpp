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

// Records label a USB adapter by its ids first, "1a86:7523 ..."; any other port by what it is
// ("Communications Port").
bool UsbAdapter(std::string_view label) {
    const auto hex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    if (label.size() < 9 || label[4] != ':' || (label.size() > 9 && label[9] != ' ')) {
        return false;
    }
    for (const size_t digit : {0, 1, 2, 3, 5, 6, 7, 8}) {
        if (!hex(label[digit])) {
            return false;
        }
    }
    return true;
}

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

    if (UsbAdapter(adapter)) {
        AdapterTally& byAdapter = Entry(bench.adapters, adapter);
        byAdapter.runs.Add(run.verdict, run.stop);
        ++Entry(byAdapter.ports, run.port);
    }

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
