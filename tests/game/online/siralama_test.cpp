// The ranking: the registration form and its answers, the "skorupdate" fields and their text
// forms, the three throttles and the ranking rows.
#include "game/online/siralama.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/transform.h"
#include "engine/widgets.h"
#include "game/account/firebase_login.h"
#include "game/data/culture.h"
#include "game/data/number_forms.h"
#include "game/run/car_features.h"
#include "game/scoped_instance.h"
#include "game/ui/ui_manager.h"
#include "online_world.h"

namespace game {
namespace {

using testing::FieldOf;
using testing::OnlineWorld;

// Sets the current culture (and optionally LC_ALL) for one test and puts both back.
class ScopedCulture {
public:
    explicit ScopedCulture(const char* culture, const char* locale = nullptr)
        : saved_(Culture::Current().name()) {
        Culture::SetCurrent(culture);
        if (const char* old = std::getenv("LC_ALL")) oldLocale_ = old;
        if (locale != nullptr) setenv("LC_ALL", locale, 1);
    }
    ~ScopedCulture() {
        Culture::SetCurrent(saved_);
        if (oldLocale_)
            setenv("LC_ALL", oldLocale_->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    std::string saved_;
    std::optional<std::string> oldLocale_;
};

class SiralamaTest : public ::testing::Test {
protected:
    SiralamaTest() {
        engine::Scene& scene = *world.scene;
        auto& screen = scene.CreateGameObject("StartScreen");
        ui = &scene.CreateGameObject("UI").AddComponent<UIManager>();
        ui->start_screen = &screen;
        name = &scene.CreateGameObject("NameField", &screen).AddComponent<engine::InputField>();
        ui->characternametext = name;
        ranking = &scene.CreateGameObject("Managers").AddComponent<Sıralama>();
        ranking->hata_mesaji = &scene.CreateGameObject("Message", &screen).AddComponent<engine::Text>();
        ranking->arka = &scene.CreateGameObject("Rows");
        engine::GameObject& row = scene.CreateTemplate("Row");
        for (const char* part : {"rank", "name", "score"})
            scene.CreateGameObject(part, &row).AddComponent<engine::Text>();
        ranking->olusturmaobj = &row;
        login.user_id_cek = "uid-7";
        world.Begin();
    }

    std::string Message() const { return ranking->hata_mesaji->text; }
    bool StartScreenShown() const { return ui->start_screen->activeSelf(); }

    // The rank, name and score texts of every live row, in order.
    std::vector<std::vector<std::string>> Rows() const {
        std::vector<std::vector<std::string>> rows;
        for (engine::Transform* row : ranking->arka->transform().children()) {
            std::vector<std::string> texts;
            for (const char* part : {"rank", "name", "score"})
                texts.push_back(row->Find(part)->gameObject().GetComponent<engine::Text>()->text);
            rows.push_back(texts);
        }
        return rows;
    }

    FirebaseLogin login;
    OnlineWorld world;
    UIManager* ui = nullptr;
    engine::InputField* name = nullptr;
    Sıralama* ranking = nullptr;
    // Last, so it clears the pointer before the members above go.
    game::testing::ScopedInstance<FirebaseLogin> loginInstance{login};
};

// ---- registration

TEST_F(SiralamaTest, RegistrationSendsTheTypedNameAndTheScoreInGroupedForm) {
    ScopedCulture culture("en-US");
    world.record().character_score = 1234567.0f;
    name->SetText("Zombi Avcısı");
    ranking->Kaydol();
    world.Settle();
    const auto forms = world.Forms("kayitolma");
    ASSERT_EQ(forms.size(), 1u);
    const platform::FormFields expected = {
        {"unity", "kayitolma"}, {"kullaniciadi", "Zombi Avcısı"}, {"score", "1,234,567"}};
    EXPECT_EQ(forms[0], expected);
}

TEST_F(SiralamaTest, NamesOfFourToTwentyNineUnitsAreSentOthersRefused) {
    struct Case {
        std::string name;
        bool sent;
    };
    const Case cases[] = {
        {"abc", false},
        {"abcd", true},
        {"ğüşı", true},  // four characters in eight bytes
        {std::string(29, 'x'), true},
        {std::string(30, 'x'), false},
        {"", false},
    };
    for (const Case& c : cases) {
        const std::size_t before = world.requests().size();
        ranking->hata_mesaji->text.clear();
        name->SetText(c.name);
        ranking->Kaydol();
        world.Settle();
        world.Run(2.1f);  // past the throttle
        // A registered name is followed by the upload of its statistics.
        EXPECT_EQ(world.requests().size() - before, c.sent ? 2u : 0u) << c.name;
        EXPECT_EQ(Message() == "Username is too long or short.", !c.sent) << c.name;
    }
}

struct RegistrationCase {
    const char* label;
    OnlineWorld::Answer answer;
    const char* message;
    bool adopted;
};

class RegistrationReplyTest : public SiralamaTest, public ::testing::WithParamInterface<RegistrationCase> {};

TEST_P(RegistrationReplyTest, AdoptsTheNameOnlyWhenTheServerTookIt) {
    const RegistrationCase& c = GetParam();
    world.Reply("kayitolma", {c.answer});
    name->SetText("Kurtarici");
    ranking->Kaydol();
    world.Settle();
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(StartScreenShown(), !c.adopted);
    EXPECT_EQ(world.record().character_name, c.adopted ? "Kurtarici" : "new_player");
}

INSTANTIATE_TEST_SUITE_P(
    Replies, RegistrationReplyTest,
    ::testing::Values(
        RegistrationCase{"registered", {200, "ok"}, "", true},
        RegistrationCase{"empty_body", {200, ""}, "", true},
        RegistrationCase{"taken", {200, "hata1"}, "Username already exist.", false},
        RegistrationCase{"taken_with_line_break", {200, "hata1\n"}, "", true},
        RegistrationCase{"refused", {0, "", true}, "Could not reach the server. Please try again.", false},
        RegistrationCase{"server_error", {500, ""}, "Could not reach the server. Please try again.", false},
        RegistrationCase{
            "forbidden", {403, "hata1"}, "Could not reach the server. Please try again.", false}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- the "skorupdate" form

TEST_F(SiralamaTest, ScoreUploadSendsEveryFieldInOrderInItsTextForm) {
    ScopedCulture culture("en-US", "de_DE.UTF-8");
    SaveData& r = world.record();
    r.character_name = "Kurtarici";
    r.character_score = 12500000.0f;
    r.playtime = 2 * 3600 + 5 * 60 + 30;
    r.diamond = 1000000.0f;
    r.Car_attack_Speed = 2.5f;
    r.Damage2x = 2.0f;
    r.car_number = 3.0f;
    r.hat_number = 5.0f;
    r.offline_pts = 40.0f;
    r.offline_w = 4.0f;
    r.offline_l = 1.0f;
    r.character_km = 12.75f;
    ranking->New_Score_Update();
    world.Settle();
    const auto forms = world.Forms("skorupdate");
    ASSERT_EQ(forms.size(), 1u);
    const platform::FormFields expected = {
        {"unity", "skorupdate"},
        {"kullaniciadi", "Kurtarici"},
        {"score", "1.25E+07"},
        {"playtime", "125.5 min"},
        {"user_language", "German"},
        {"diamond", "1000000"},
        {"health", "100"},
        {"attack", "26"},  // Damage 13 doubled
        {"defense", "5"},
        {"bullet_multiple", "1"},
        {"attack_speed", "2.5"},
        {"damage2x", "2"},
        {"which_car", "3"},
        {"which_hat", "5"},
        {"offline_pts", "40"},
        {"offline_w", "4"},
        {"offline_l", "1"},
        {"km", "12.75"},
        {"user_id", "uid-7"},
    };
    EXPECT_EQ(forms[0], expected);
    EXPECT_EQ(world.requests()[0].headers.at(0).second, "Bearer fake-token-player-uid");
}

TEST_F(SiralamaTest, ScoreUploadTakesTheCarTotalsAndTheCulturesSeparator) {
    ScopedCulture culture("tr-TR");
    auto& car = world.scene->CreateGameObject("Car").AddComponent<CarFeatures>();
    world.record().Health = 250.0f;
    world.record().Damage = 40.0f;
    world.record().Damage2x = 2.0f;
    world.record().playtime = 7530.0f;
    const ProtocolFields fields = Sıralama::ScoreUpdateFields();
    EXPECT_EQ(FieldOf(fields, "playtime"), "125,5 min");
    EXPECT_EQ(FieldOf(fields, "health"), GeneralForm(car.Calculate_All_Health_Void()));
    EXPECT_EQ(FieldOf(fields, "attack"), GeneralForm(car.Calculate_All_Attack_Void()));
    EXPECT_EQ(FieldOf(fields, "defense"), GeneralForm(car.Calculate_All_Defense_Void()));
    EXPECT_EQ(FieldOf(fields, "bullet_multiple"), GeneralForm(car.Calculate_All_Bullet_Void()));
}

// ---- throttles

TEST_F(SiralamaTest, RegistrationIsThrottledForTwoSeconds) {
    name->SetText("Kurtarici");
    ranking->Kaydol();
    ranking->Kaydol();
    world.Run(1.9f);
    ranking->Kaydol();
    world.Settle();
    EXPECT_EQ(world.Forms("kayitolma").size(), 1u);
    world.Run(0.2f);
    ranking->Kaydol();
    world.Settle();
    EXPECT_EQ(world.Forms("kayitolma").size(), 2u);
}

TEST_F(SiralamaTest, AfterBattleUploadSharesTheRegistrationTimerForThirtySeconds) {
    name->SetText("Kurtarici");
    ranking->Kaydol();
    ranking->Score_Update();  // within 2 s of the registration: dropped
    world.Run(2.1f);
    ranking->Score_Update();
    world.Run(29.0f);
    ranking->Kaydol();            // blocked by the upload
    ranking->Score_Update();      // dropped too
    ranking->New_Score_Update();  // a save always uploads
    world.Settle();
    EXPECT_EQ(world.Forms("kayitolma").size(), 1u);
    EXPECT_EQ(world.Forms("skorupdate").size(), 3u);  // the one after the registration, then two
    world.Run(1.1f);
    ranking->Kaydol();
    world.Settle();
    EXPECT_EQ(world.Forms("kayitolma").size(), 2u);
}

// ---- ranking rows

TEST_F(SiralamaTest, RankingRowsAreNumberedInReplyOrderWithScoresRead) {
    ScopedCulture culture("en-US");
    world.Reply("skorcekme", "Ali;1.5E+03;Veli;123456789;Cem;abc");
    ranking->GetRanks();
    world.Settle();
    const std::vector<std::vector<std::string>> expected = {
        {"1.", "Ali", "1,500"}, {"2.", "Veli", "123,456,800"}, {"3.", "Cem", "0"}};
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(ranking->sira, 3);
    EXPECT_EQ(ranking->allrank.size(), 6u);
}

TEST_F(SiralamaTest, RankingIsFetchedAtMostOnceInThirtySecondsAndRebuiltFromEachReply) {
    world.Reply("skorcekme", {{200, "A;1;B;2"}, {500, ""}, {200, ";;"}, {200, "C;3;D"}});
    ranking->GetRanks();
    world.Settle();
    ranking->GetRanks();  // within 30 s: nothing sent, the rows stay
    world.Run(29.0f);
    ranking->GetRanks();
    world.Settle();
    EXPECT_EQ(world.Forms("skorcekme").size(), 1u);
    EXPECT_EQ(Rows().size(), 2u);

    world.Run(1.1f);
    ranking->GetRanks();  // fails: the old rows stay
    world.Settle();
    EXPECT_EQ(world.Forms("skorcekme").size(), 2u);
    EXPECT_EQ(Rows().size(), 2u);

    world.Run(30.1f);
    ranking->GetRanks();  // empty list: no rows
    world.Settle();
    EXPECT_TRUE(Rows().empty());

    world.Run(30.1f);
    ranking->GetRanks();  // a trailing name without a score gets no row
    world.Settle();
    const std::vector<std::vector<std::string>> expected = {{"1.", "C", "3"}};
    EXPECT_EQ(Rows(), expected);
}

}  // namespace
}  // namespace game
