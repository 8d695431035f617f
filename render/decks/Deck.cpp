// The world view's deck part. Deck plans are not read yet: no plan loads, nothing is built
// and no level is shown from a prebuilt deck model, so the view stays on the ground.
#include "render/world/WorldView.h"

namespace render {

bool WorldView::LoadDeck(const std::string&, u32) { return false; }

const WorldView::MapModels::L* WorldView::RealDeck() { return nullptr; }

void WorldView::BuildDeck(int) {}

void WorldView::BuildDoors(double) {}

void WorldView::RefreshShipState() {}

void WorldView::BeamAt(float, float) {}

float DeckMeshRaise(const std::string&, int) { return 0; }

}  // namespace render
