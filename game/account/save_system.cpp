// SaveSystem: see the header.
#include "game/account/save_system.h"

#include <memory>
#include <optional>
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
#include "platform/local_copy.h"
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
    loadFailed_ = false;
    engine::Ref<SaveSystem> self(this);
    // The uid is kept with the read: its answer belongs to that user only.
    store->Read(std::string(kCollection), UserId(), [self, uid = UserId()](platform::ReadResult result) {
        if (SaveSystem* saveSystem = self.Get()) saveSystem->OnDocumentRead(uid, std::move(result));
    });
}

void SaveSystem::OnDocumentRead(const std::string& uid, platform::ReadResult result) {
    // A read for someone who is no longer the signed-in user changes nothing.
    if (!SignedIn() || UserId() != uid) return;
    if (!result.ok) {
        // A failed read is never "no save yet": the live record stays and the read is tried again.
        engine::Log::Error("Veri yükleme başarısız: " +
                           (result.error ? result.error->message : std::string()));
        loadFailed_ = true;
        retryTimer_ = kRetrySeconds;
        return;
    }
    // A copy saved on this device that never reached the server is newer than the server's
    // document when it was made from that very version; otherwise another device saved since,
    // and the server's document wins (the copy is kept aside, not deleted).
    platform::LocalCopy* copy = Copy();
    std::optional<platform::SavedCopy> local = copy != nullptr ? copy->Find(uid) : std::nullopt;
    if (local && local->pending) {
        const std::int64_t serverVersion = result.exists ? result.version : 0;
        if (local->baseVersion == serverVersion) {
            const ConvertResult fromCopy = FromDocument(local->fields);
            if (fromCopy.ok) {
                engine::Log::Warning("The save that did not reach the server is used and sent now.");
                ApplyData(fromCopy.data);
                pending_ = *local;
                UseRecord(uid, fromCopy.data, serverVersion);
                SendPending();
                return;
            }
        }
        const std::string kept = copy->SetAside("superseded");
        engine::Log::Warning("A newer save is on the server; this device's unsent save is kept as " + kept);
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
    UseRecord(uid, converted.data, result.version);
}

void SaveSystem::UseRecord(const std::string& uid, SaveData record, std::int64_t version) {
    for (const std::string& change : ClampToBounds(record))
        engine::Log::Warning("Record value out of range, clamped: " + change);
    loadedUid_ = uid;
    version_ = version;
    PutInPlace(record);
    ButunUILeriGuncelle();
}

void SaveSystem::LoadDefaultData() {
    const SaveData record = NewPlayerSaveData();
    ApplyData(record);
    engine::Log::Info("Varsayılan veri yüklendi.");
    // The new record belongs to the signed-in user and replaces no document (version 0).
    loadedUid_ = SignedIn() ? UserId() : std::string();
    version_ = 0;
    SaveGame(record);
    PutInPlace(record);
    ButunUILeriGuncelle();
}

void SaveSystem::ApplyData(const SaveData& data) {
    engine::Log::Info("Veriler başarıyla yüklendi: Coin = " + GeneralForm(data.Coin));
}

// ---- save

platform::LocalCopy* SaveSystem::Copy() const {
    const auto* services = scene().GetService<platform::Services>();
    return services != nullptr ? services->localCopy : nullptr;
}

void SaveSystem::SaveGame(SaveData data) {
    platform::DocumentStore* store =
        PlayerStore("Kullanıcı giriş yapmadan veri kaydedilemez.", "Veri kaydetme başarısız: ");
    if (store == nullptr) return;
    const std::string& uid = UserId();
    if (loadedUid_.empty()) loadedUid_ = uid;  // a record that no load put in place has no other owner
    if (uid != loadedUid_) {
        // The user changed and their record is not in place yet: the live record is someone
        // else's and must not be stored under this uid.
        engine::Log::Warning("Save held back: the record of " + uid + " has not been loaded yet.");
        return;
    }
    // The local copy first, so that nothing is lost if the server cannot be reached.
    pending_ = platform::SavedCopy{uid, version_, ToDocument(data), true};
    if (platform::LocalCopy* copy = Copy()) {
        if (auto error = copy->Store(*pending_))
            engine::Log::Error("The local copy of the save could not be written: " + error->message);
    }
    SendPending();
}

void SaveSystem::SendPending() {
    if (writing_ || !pending_ || !pending_->pending || !SignedIn() || UserId() != pending_->uid) return;
    platform::DocumentStore* store = Store();
    if (store == nullptr) return;
    writing_ = true;
    engine::Ref<SaveSystem> self(this);
    const std::string uid = pending_->uid;
    nlohmann::json sent = pending_->fields;
    store->WriteVersion(std::string(kCollection), uid, sent, version_,
                        [self, uid, sent](platform::WriteResult result) {
                            if (SaveSystem* saveSystem = self.Get())
                                saveSystem->OnWritten(uid, sent, std::move(result));
                        });
}

void SaveSystem::OnWritten(const std::string& uid, const nlohmann::json& sent, platform::WriteResult result) {
    writing_ = false;
    if (result.ok) {
        engine::Log::Info("Oyun verileri Firestore'a kaydedildi.");
        if (uid == loadedUid_) version_ = result.version;
        if (pending_ && pending_->uid == uid) {
            pending_->baseVersion = version_;
            if (pending_->fields == sent) {
                pending_->pending = false;
                if (platform::LocalCopy* copy = Copy()) copy->Store(*pending_);
            }
        }
        SendPending();  // a save made while this one was in flight
    } else if (result.stale) {
        engine::Log::Error("Veri kaydetme başarısız: " +
                           (result.error ? result.error->FullText() : std::string()));
        // Another device stored a newer record: that one is kept and loaded here, so two devices
        // never overwrite each other; this device's copy is kept aside under a dated name.
        const std::string kept = Copy() != nullptr ? Copy()->SetAside("superseded") : std::string();
        engine::Log::Warning(
            "A newer save is on the server; it is loaded and this device's save is kept as " + kept);
        pending_.reset();
        if (uid == loadedUid_ && SignedIn() && UserId() == uid) LoadGame();
    } else {
        engine::Log::Error("Veri kaydetme başarısız: " +
                           (result.error ? result.error->FullText() : std::string()));
        retryTimer_ = kRetrySeconds;  // kept in the local copy and sent again
    }
    if (!writing_) RunSaveWaiters();
}

void SaveSystem::SaveThen(std::function<void()> done) {
    saveWaiters_.push_back(std::move(done));
    if (SaveData* record = LiveRecord()) SaveGame(*record);
    if (!writing_) RunSaveWaiters();
}

void SaveSystem::RunSaveWaiters() {
    auto waiters = std::move(saveWaiters_);
    saveWaiters_.clear();
    for (auto& waiter : waiters) waiter();
}

void SaveSystem::Update() {
    if (retryTimer_ <= 0.0f) return;
    retryTimer_ -= scene().time().unscaledDeltaTime();
    if (retryTimer_ > 0.0f) return;
    if (loadFailed_) {
        if (SignedIn()) LoadGame();
    } else if (pending_ && pending_->pending) {
        SendPending();
    }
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
