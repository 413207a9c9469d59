// audioManager: see the header.
#include "game/run/audio_manager.h"

namespace game {

void audioManager::SesAyarla() {}
void audioManager::backgroundmusic_Calistir() {}
void audioManager::Battlearea_Calistir() {}
void audioManager::PatlamaCalistir() {}
void audioManager::CountDownCalistir() {}
void audioManager::MermiCalistir() {}
void audioManager::SuccessCalistir() {}
void audioManager::Battle_Fail_Calistir() {}
void audioManager::Battle_Success_Calistir() {}
void audioManager::Click_Calistir() {}
void audioManager::RegisterOperations(engine::OperationBinder<audioManager>& ops) {
    ops.Add("Click_Calistir", &audioManager::Click_Calistir);
}

}  // namespace game
