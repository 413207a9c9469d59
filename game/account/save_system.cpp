// SaveSystem: see the header.
#include "game/account/save_system.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/log.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "game/account/firebase_login.h"
#include "game/account/settings.h"
#include "game/data/data_manager.h"
#include "game/data/number_forms.h"
#include "game/garage/car_select.h"
#include "game/run/rehber.h"
#include "game/run/zombie_manager.h"
#include "game/ui/ui_manager.h"
#include "platform/document_store.h"
#include "platform/services.h"

namespace game {

namespace {

bool SignedIn() {
    return FirebaseLogin::instance != nullptr && FirebaseLogin::instance->isLoggedIn;
}

const std::string& UserId() {
    return FirebaseLogin::instance->user_id_cek;
}

// The record becomes the live one; the previous record object is discarded.
void PutInPlace(const SaveData& record) {
    if (DataManager::instance != nullptr)
        DataManager::instance->playerData = std::make_unique<SaveData>(record);
}

constexpr std::string_view kNoStore = "no document store in this scene";

}  // namespace

// ---- lifecycle

void SaveSystem::Start() {
    db = SceneStore();
}

platform::DocumentStore* SaveSystem::SceneStore() const {
    const auto* services = scene().GetService<platform::Services>();
    return services != nullptr ? services->documents : nullptr;
}

platform::DocumentStore* SaveSystem::Store() {
    if (db == nullptr) db = SceneStore();
    return db;
}

platform::DocumentStore* SaveSystem::PlayerStore(std::string_view notSignedInLog,
                                                 std::string_view noStoreLog) {
    if (!SignedIn()) {
        engine::Log::Error(notSignedInLog);
        return nullptr;
    }
    platform::DocumentStore* store = Store();
    if (store == nullptr) engine::Log::Error(std::string(noStoreLog) + std::string(kNoStore));
    return store;
}

// ---- load

void SaveSystem::LoadGame() {
    platform::DocumentStore* store =
        PlayerStore("Kullanıcı giriş yapmadan veri yüklenemez.", "Veri yükleme başarısız: ");
    if (store == nullptr) return;
    engine::Ref<SaveSystem> self(this);
    store->Read(std::string(kCollection), UserId(), [self](platform::ReadResult result) {
        if (SaveSystem* saveSystem = self.Get()) saveSystem->OnDocumentRead(std::move(result));
    });
}

void SaveSystem::OnDocumentRead(platform::ReadResult result) {
    if (!result.ok) {
        engine::Log::Error("Veri yükleme başarısız: " +
                           (result.error ? result.error->message : std::string()));
        return;
    }
    if (!result.exists) {
        engine::Log::Info("Veri bulunamadı, yeni oyun başlatılıyor.");
        LoadDefaultData();
        return;
    }
    const ConvertResult converted = FromDocument(result.fields);
    if (!converted.ok) {
        engine::Log::Error("Veri dönüştürme hatası: " + converted.error);
        return;
    }
    ApplyData(converted.data);
    engine::Log::Info("Oyun verileri Firestore'dan yüklendi.");
    PutInPlace(converted.data);
    ButunUILeriGuncelle();
}

void SaveSystem::LoadDefaultData() {
    const SaveData record = NewPlayerSaveData();
    ApplyData(record);
    engine::Log::Info("Varsayılan veri yüklendi.");
    SaveGame(record);
    PutInPlace(record);
    ButunUILeriGuncelle();
}

void SaveSystem::ApplyData(const SaveData& data) {
    engine::Log::Info("Veriler başarıyla yüklendi: Coin = " + GeneralForm(data.Coin));
}

// ---- save

void SaveSystem::SaveGame(SaveData data) {
    platform::DocumentStore* store =
        PlayerStore("Kullanıcı giriş yapmadan veri kaydedilemez.", "Veri kaydetme başarısız: ");
    if (store == nullptr) return;
    // The completion only logs, so it needs nothing of this component.
    store->Write(std::string(kCollection), UserId(), ToDocument(data), [](platform::WriteResult result) {
        if (result.ok) {
            engine::Log::Info("Oyun verileri Firestore'a kaydedildi.");
        } else {
            engine::Log::Error("Veri kaydetme başarısız: " +
                               (result.error ? result.error->FullText() : std::string()));
        }
    });
}

// ---- fan-out

void SaveSystem::ButunUILeriGuncelle() {
    if (FirebaseLogin::instance != nullptr) FirebaseLogin::instance->onaylandi = true;
    if (Car_Select::instance != nullptr) Car_Select::instance->Butun_Verileri_Tekrar_Guncelle();
    if (ZombieManager::instance != nullptr) ZombieManager::instance->Butun_Verileri_Tekrar_Guncelle();
    if (UIManager::instance != nullptr) {
        UIManager::instance->Butun_Verileri_Tekrar_Guncelle();
        UIManager::instance->UIGuncelle();
    }
    if (Rehber* rehber = Rehber::instance) rehber->StartRoutine(rehber->Kontrol());
    if (settings::instance != nullptr) settings::instance->Yukle();
}

void SaveSystem::RegisterOperations(engine::OperationBinder<SaveSystem>& ops) {
    ops.Add("LoadGame", &SaveSystem::LoadGame);
    ops.Add("LoadDefaultData", &SaveSystem::LoadDefaultData);
    ops.Add("ButunUILeriGuncelle", &SaveSystem::ButunUILeriGuncelle);
}

}  // namespace game
