#include "economy/economy_managers.h"

#include "app/data.h"
#include "economy/items.h"
#include "engine/node.h"

void InstallEconomyManagers(engine::Node& appState, Data& data, const AppPaths& paths) {
  data.items = appState.AddComponent<Items>();
  data.items->LoadConfigured(paths.assets / "data");
  // The shipped props and backgrounds until the backend's catalogue answers (it calls the same
  // AddItems again with prices and switched-off catalogues).
  data.items->AddShippedItems(paths.assets / "data" / "catalogue.json");
}
