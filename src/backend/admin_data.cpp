/*
 * Answers who is an administrator and which films the official account liked, from lists in
 * memory; the likes are requested once in Start.
 */
#include "backend/admin_data.h"

#include <algorithm>

#include "app/data.h"
#include "backend/backend_client.h"

bool AdminData::IsAdmin(const std::string& id) const {
  // An empty id is refused first, so a blank entry in the list cannot match it.
  return !id.empty() && std::find(adminIds.begin(), adminIds.end(), id) != adminIds.end();
}

bool AdminData::IsLikedByMirel(const std::string& filmId) const {
  return std::find(mirelLikes.begin(), mirelLikes.end(), filmId) != mirelLikes.end();
}

void AdminData::OnLoadingMirelLikesFromServer(const std::vector<std::string>& list) {
  // An empty answer leaves the current likes as they are.
  if (!list.empty()) mirelLikes = list;
}

void AdminData::Start() {
  mirelLikes.clear();
  Data* data = Data::Instance();
  if (!data || !data->firebaseAuthManager || mirelAccountId.empty()) return;
  // The answer may come after this component is gone, hence the checked reference.
  engine::Ref<AdminData> self(this);
  data->firebaseAuthManager->LoadMirelLikeFromServer(
      mirelAccountId, [self](const std::vector<std::string>& keys) {
        if (self) self->OnLoadingMirelLikesFromServer(keys);
      });
}
