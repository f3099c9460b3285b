#include "observe/run_observer.h"

const char* StageName(RunStage stage) {
    switch (stage) {
        case RunStage::FirstLoader:
            return "first_loader";
        case RunStage::MainImage:
            return "main_image";
        case RunStage::Fill:
            return "fill";
        case RunStage::Done:
            break;
    }
    return "done";
}
