/*
 * Completes the run's record when the run ends and appends it as JSON text to the records file, if
 * one was named.
 */
#include "records/record_writer.h"

#include "records/json_text.h"
#include "records/record_file.h"

void RecordWriter::RunEnded(const RunEnd& end) {
    recorder_.RunEnded(end);
    error_.clear();
    if (!file_.empty()) {
        AppendRecordLine(file_, JsonText(recorder_.Record()), error_);
    }
}
