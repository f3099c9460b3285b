// The words are UTF-8 literals, as every observer takes texts.
#include "observe/run_observer.h"

// Done, and any value outside the listed enumerators, falls out of the switch to "done".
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

// As with StageName, Done and any unlisted value fall through to the final words.
const char* StageWords(RunStage stage) {
    switch (stage) {
        case RunStage::FirstLoader:
            return u8"Первый загрузчик";
        case RunStage::MainImage:
            return u8"Основной образ";
        case RunStage::Fill:
            return u8"Заполнение";
        case RunStage::Done:
            break;
    }
    return u8"Отправлено";
}
