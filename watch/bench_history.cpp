#include "watch/bench_history.h"

#include <cstdio>
#include <vector>

#include "records/record_reader.h"
#include "report/suspect_run.h"
#include "report/suspects.h"

namespace {

class HistoryTally : public RecordVisitor {
public:
    void Run(const RunFacts& run, const LinePlace&) override { tallies.Add(SuspectRunOf(run)); }

    SuspectTallies tallies;
};

bool FileThere(const std::string& path) {
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    if (file != nullptr) {
        std::fclose(file);
    }
    return file != nullptr;
}

}  // namespace

std::map<std::string, RunTally> ReadBenchHistory(const std::string& recordsFile,
                                                 const std::string& host, std::string& error) {
    error.clear();
    if (recordsFile.empty() || !FileThere(recordsFile)) {
        return {};
    }
    RecordsFiles files;
    HistoryTally history;
    if (files.Open({recordsFile}, error)) {
        files.Read(DateRange(), {&history}, error);
    }
    const auto bench = history.tallies.benches.find(host);
    return bench == history.tallies.benches.end() ? std::map<std::string, RunTally>()
                                                  : PortRuns(bench->second);
}
