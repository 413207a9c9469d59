// ZombieFeatures: builds the tap panel from its template and fills its three texts.
#include "game/run/zombie_features.h"

#include "engine/scene.h"
#include "engine/widgets.h"
#include "game/data/number_forms.h"

namespace game {

namespace {

// Answers the first tap on a zombie by copying the panel template above it, refreshing the
// zombie's totals and writing health, gold and score into the panel's texts. Tags, not names,
// decide which text gets which number. The panel then removes itself after a fixed time.
constexpr engine::Vec3 kPanelOffset{0.0f, 3.5f, 0.0f};
constexpr std::string_view kTagTexts = "parents";
constexpr std::string_view kTagHealth = "healthtext";
constexpr std::string_view kTagCoin = "cointext";
constexpr std::string_view kTagScore = "scoretext";

}  // namespace

void ZombieFeatures::OnTap() {
    if (already_Instantiate) return;
    zombieFeatures_Take = gameObject().GetComponent<ZombieClass>();
    // Set before the checks below, so a tap that finds no template or no zombie also uses up the
    // single showing.
    already_Instantiate = true;

    const engine::GameObject* original = Instantiate_Features.Get();
    ZombieClass* zombie = zombieFeatures_Take.Get();
    if (original == nullptr || zombie == nullptr) return;
    engine::GameObject& panel = scene().Instantiate(*original, transform().position() + kPanelOffset,
                                                    engine::Quat{1.0f, 0.0f, 0.0f, 0.0f}, &gameObject());
    // The totals are otherwise computed only at death, so they must be refreshed before the rows
    // read them.
    zombie->TotalUpdates();

    // Only direct children are searched, and the last one with the tag wins.
    for (engine::Transform* child : panel.transform().children())
        if (child->gameObject().CompareTag(kTagTexts)) TextsParent = &child->gameObject();

    if (engine::GameObject* texts = TextsParent.Get()) {
        for (engine::Transform* child : texts->transform().children()) {
            engine::GameObject& row = child->gameObject();
            engine::Text* label = row.GetComponent<engine::Text>();
            // Rows without a text are passed over.
            if (label == nullptr) continue;
            if (row.CompareTag(kTagHealth))
                label->text = GroupedIntegerForm(zombie->Health);
            else if (row.CompareTag(kTagCoin))
                label->text = GroupedIntegerForm(zombie->Total_Gold);
            else if (row.CompareTag(kTagScore))
                label->text = GroupedIntegerForm(zombie->Total_score);
        }
    }
    scene().Destroy(panel, kPanelSeconds);
}

void ZombieFeatures::RegisterOperations(engine::OperationBinder<ZombieFeatures>& ops) {}

}  // namespace game
