#include "watch/bench_history.h"

#include <vector>

#include "records/file_identity.h"
#include "records/record_reader.h"
#include "report/suspect_run.h"
#include "report/suspects.h"

namespace {

class HistoryTally : public RecordVisitor {
public:
    void Run(const RunFacts& run, const LinePlace&) override { tallies.Add(SuspectRunOf(run)); }

    SuspectTallies tallies;
};

}  // namespace

std::map<std::string, RunTally> ReadBenchHistory(const std::string& recordsFile,
                                                 const std::string& host, std::string& error) {
    error.clear();
    // Asked by its name, never opened first: a FIFO would keep the station from starting, a
    // serial device named as records would reset the board on it. A file not there yet has no
    // history; what is not a regular file the records' reader refuses without opening it.
    FileIdentity identity;
    if (recordsFile.empty() || !IdentifyFile(recordsFile, identity)) {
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
