// One journey through the real app binary against the shared local server: a first start with
// three stories on the device, registering from the side menu, and the three stories found
// under "Mis historias" from the backend.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "../film/device_stories.h"
#include "app/data.h"
#include "app_journey.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/node.h"
#include "film/scenes_data.h"
#include "platform/json.h"
#include "platform/settings_store.h"
#include "ui/theme.h"

namespace fs = std::filesystem;

TEST(Journey, FirstStartRegisterFromTheSideMenuAndFindTheDeviceStoriesInTheCloud) {
  std::string error;
  const auto env = backend_test::LoadBackendEnv(&error);
  ASSERT_TRUE(env.has_value()) << error;
  const backend_test::AppJourney journey(*env);  // the app's backend settings: the shared server
  const fs::path data = journey.Data();
  film_test::SeedDeviceStories(data, {"El gato", "La playa", "El castillo"});

  const std::string email = "viaje-" + std::to_string(::getpid()) + "@historias.test";
  const fs::path shot = JOURNEY_PNG;  // kept in the build folder to look at
  const std::string steps = "wait 1\n"
                           "tap 640 504\n"        // the intro's "¡Empezar!"
                           "wait 5\n"
                           "tap 640 400\n"        // the splash, once the challenges are in
                           "wait 2\n"
                           "tap 64 64\n"          // the hamburger
                           "wait 0.5\n"
                           "tap 210 500\n"        // "REGISTRATE!"
                           "wait 1\n"
                           "tap 680 162\n"        // the user name field
                           "type Viajera\n"
                           "key Tab\n"
                           "type " + email + "\n"
                           "key Tab\n"
                           "type clave-del-viaje\n"
                           "key Return\n"
                           "wait 12\n"            // the answer, 3 s on the screen, the move of the films
                           "screenshot " + shot.string() + "\n";
  ASSERT_EQ(journey.Run(APP_BINARY, "journey", steps), 0);

  // What was stored: the account on the device, and the three stories under it in the cloud.
  platform::SettingsStore store(data / "settings.db");
  EXPECT_EQ(store.GetString("username"), "Viajera");
  EXPECT_EQ(store.GetString("email"), email);
  const std::string uid = store.GetString("uid");
  const std::string token = store.GetString("token");
  ASSERT_FALSE(uid.empty());
  // The user's own query of the unshared-stories list, as the app asks it.
  httplib::Client client(env->host, env->port);
  const std::string query = "/historias/mdata/-NhHistoriasPrivadas.json?orderBy=" +
                            std::string("%22userID%22") + "&equalTo=" +
                            "%22" + uid + "%22" + "&auth=" + token;
  auto answer = client.Get(query.c_str());
  ASSERT_TRUE(answer);
  const auto films = platform::ParseJson(answer->body).value_or(nullptr);
  ASSERT_TRUE(films.is_object()) << answer->body;
  EXPECT_EQ(films.size(), 3u) << answer->body;
  std::set<std::string> names;
  for (const auto& [id, film] : films.items()) names.insert(platform::GetString(film, "name"));
  EXPECT_EQ(names, (std::set<std::string>{"El gato", "La playa", "El castillo"}));

  // What is drawn: the main menu on "Mis historias", its paper panel holding three story buttons
  // with the stories' own thumbnails (the seeded green), and no fourth.
  auto img = engine::Image::DecodeFile(shot.string());
  ASSERT_TRUE(img);
  auto near = [](engine::Rgba8 p, int r, int g, int b) {
    return std::abs(p.r - r) <= 14 && std::abs(p.g - g) <= 14 && std::abs(p.b - b) <= 14;
  };
  const engine::Color paper = ui::Theme::Default().paper.face;
  EXPECT_TRUE(near(img->GetPixel(640, 510), static_cast<int>(paper.r * 255), static_cast<int>(paper.g * 255),
                   static_cast<int>(paper.b * 255)));
  for (int x : {200, 420, 640}) EXPECT_TRUE(near(img->GetPixel(x, 280), 30, 160, 90)) << x;
  EXPECT_FALSE(near(img->GetPixel(860, 280), 30, 160, 90));
}
