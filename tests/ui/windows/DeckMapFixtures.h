#pragma once
// Deck map fixtures as the terminal service sends them: a ship of two decks (levels 1 and 2, shown as Decks 3 and
// 4) with rooms, lifts, ladders, a map credit and places; plans turned other ways; an open floor.
#include <string>

namespace test {

// Level 1, "Cargo Deck", 20 x 12 tiles from (50, 50): walls around, an inner wall at z 55 with a door at x 59, lift
// tiles and consoles. The bow is +z (default directions): the bridge at the top of the picture, the cargo hold at
// the bottom.
constexpr const char* kDeckOne = R"({"lv":1,"x0":50,"z0":50,"w":20,"map":1011,"name":"Cargo Deck","rows":[
  "20#",
  "#18.#",
  "#15.L2.#",
  "#18.#",
  "#18.#",
  "9#d10#",
  "#2.S15.#",
  "#18.#",
  "#15.L2.#",
  "#18.#",
  "#18.#",
  "20#"],
  "rooms":[["Bridge","command",52,56,57,60,54.5,58.5],["Cargo 1","cargo",52,51,57,54,54.5,52.5],
           ["Mess","mess",60,51,67,54,63.5,52.5],["Galley","",62,52,64,53,63,52.5]],
  "lifts":[["Lift A",65.5,58.5,65,58],["Lift B",65.5,52.5,65,52]],
  "ladders":[[51.5,60.5,"to Deck 4"]],
  "maps":[[68.5,60.5,"the Survey Office"]],
  "pois":[["medical","Sickbay bed",60.5,58.5],["quarters","Cabin 12",62.5,58.5],["medical","Medkit",55.5,59.5]]})";

// Level 2, "Engineering", the same outline, with one lift (named as the first of level 1) and no inner wall.
constexpr const char* kDeckTwo = R"({"lv":2,"x0":50,"z0":50,"w":20,"name":"Engineering","rows":[
  "20#","#18.#","#15.L2.#","#18.#","#18.#","#18.#","#18.#","#18.#","#15.L2.#","#18.#","#18.#","20#"],
  "rooms":[["Engine room","engine",52,51,60,54,56,52.5],["Sickbay","medical",52,56,57,60,54.5,58.5]],
  "lifts":[["Lift A",65.5,58.5,65,58]]})";

// The map object of a page: level 1's plan inline, the player on level 1 in the cargo hold.
inline std::string MapObject(const std::string& you = R"({"lv":1,"x":53.5,"z":52.5})") {
  return std::string(R"({"deck":)") + kDeckOne + R"(,
  "decks":[{"lv":1,"deck":3},{"lv":2,"deck":4}],
  "you":)" +
         you + R"(,
  "cats":[["command","Bridge","#ff0000","C"],["cargo","Cargo","#00ff00","K"],["lift","Lift","#ff8000",""],
          ["ladder","Ladder","#8080ff","H"],["map","Deck maps","#ffffff","M"],["medical","Medical","#00ffff","+"],
          ["quarters","Quarters","#ffff00","Q"]],
  "find":[["command","Bridge",1,54.5,58.5],["cargo","Cargo 1",1,54.5,52.5],["medical","Sickbay",2,55.5,58.5],
          ["medical","Sickbay bed",1,60.5,58.5],["engine","Engine room",2,56.5,52.5]]})";
}

// A terminal page whose first tab holds the map and whose second is an ordinary one.
inline std::string MapPage(const std::string& map = MapObject()) {
  return R"({"title":"Deck map","key":"deckmap","pages":[{"name":"Map","map":)" + map +
         R"(},{"name":"Desk","text":"The desk.","buttons":[{"id":"b1","label":"Ring"}]}]})";
}

// 5 x 3 plans turned: bow +x and port -z (x grows up the screen, z to the right); bow -z and port -x.
constexpr const char* kBowX = R"({"lv":5,"x0":0,"z0":0,"w":5,"fwd":[1,0],"port":[0,-1],"rows":["5.","5.","5."]})";
constexpr const char* kBowBack = R"({"lv":6,"x0":0,"z0":0,"w":5,"fwd":[0,-1],"port":[-1,0],"rows":["5.","5.","5."]})";

// Level 2 as one open floor of 50 x 50 tiles from (40, 40), around the player at (64.5, 64.5).
inline std::string OpenFloor() {
  std::string rows;
  for (int i = 0; i < 50; ++i) rows += (i ? "," : "") + std::string("\"50.\"");
  return R"({"lv":2,"x0":40,"z0":40,"w":50,"name":"Open Deck","rows":[)" + rows + "]}";
}

}  // namespace test
