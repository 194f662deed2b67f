// AdminData: the administrators' uids and the films the official account liked.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"

// Ids are compared exactly, case included, by a linear search. The constructor supplies the
// administrators and the account.
class AdminData : public engine::Component {
 public:
  AdminData(std::vector<std::string> adminIds, std::string mirelAccountId)
      : adminIds(std::move(adminIds)), mirelAccountId(std::move(mirelAccountId)) {}

  std::vector<std::string> adminIds;
  // Film ids; empty until the server answers, so IsLikedByMirel says false until then.
  std::vector<std::string> mirelLikes;
  std::string mirelAccountId;

  bool IsAdmin(const std::string& id) const;
  bool IsLikedByMirel(const std::string& filmId) const;
  void OnLoadingMirelLikesFromServer(const std::vector<std::string>& list);

 protected:
  void Start() override;
};
