#pragma once
// Device states of the personal-device service and repair states of the repair network.
namespace test {

// Every page of the device: the radio on at 1000.0 with a fractional charge, twelve traffic lines of every form,
// three fleet ships (a fractional id, a text id, a bool id with an empty name), a yard, a market, missions and a
// platform with a pattern.
inline constexpr char kFullDevice[] = R"({"pcd":true,"sys":{"name":"Sol"},"worn":"wrist",
"lines":["L01 first",["t","L02 second"],"L03","L04","L05","L06",["t","L07"],["only"],7,"L10","L11",["t","L12 last",9]],
"comms":{"on":true,"freq":"1000.0","charge":12.9,"max":20},
"fleet":{"can":true,"fleet":"Red","ships":[
  {"id":12.9,"name":"Kestrel","cls":"Frigate","order":"patrol Sol","here":true},
  {"id":"S-7","name":"Lark","cls":"Scout","order":"","here":false},
  {"id":true,"name":"","cls":"Hauler","order":"idle","here":1}]},
"shipyard":{"yards":[{"nid":4,"planet":"Earth","classes":[{"code":"F1","name":"Frigate","price":1234567,"cargo":true,
  "why":""}]}],"owned":[{"name":"Kestrel","where":"Sol"}]},
"market":{"markets":[{"pid":9,"planet":"Mars","goods":[{"good":"ore","name":"","buy":12,"sell":10,"stock":true,
  "made":1,"wanted":0}]}],"hold":{"ship":"Kestrel","used":3,"cap":true,"cargo":{"ore":2}},"credits":5000},
"missions":{"active":{"title":"Deliver","credits":100,"xp":true,"objectives":["a","b"],"step":1},
  "offers":[{"giver":3,"mission":"m1","title":"Escort","credits":50,"xp":5,"first":"Go"}]},
"defense":{"stations":[{"id":21,"name":"Bastion","cls":"Platform","guns":"2 beams","linked":true,"colony":"New Hope",
  "can_link":false,"link_to":"","pattern_name":"Ring","auto":true,"mode":"deploy","moving":false,"ask":true}],
  "patterns":[{"key":"ring","label":"Ring","name":"Ring","brief":"A ring"}],"error":""}})";

// The trading and defence pages: a yard with a priced class, one with a class without a price, one with an empty
// class list and one without any; a market with a named and an unnamed good and a hold with cargo; an active mission
// with four objectives two steps in, and two offers (one with a text giver and no number credits); platforms linked
// and deployed while moving, unlinked but able to link, two asking, and three patterns (two with the same key).
inline constexpr char kTradeDevice[] = R"({"pcd":true,"sys":{"name":"Sol"},"worn":"wrist",
"shipyard":{"yards":[{"nid":12,"planet":"Earth","classes":[
  {"code":"X","name":"Xebec","price":250000,"cargo":40,"why":"fast"}]},
  {"nid":"N-2","planet":"Moon","classes":[]},{"nid":5,"planet":"Io","classes":[
  {"code":"Y","name":"Yawl","cargo":true,"why":"slow"}]},{"nid":6,"planet":"Ceres"}],
  "owned":[{"name":"Kestrel","where":"Sol"},{"name":"Lark","where":"Vega"}]},
"market":{"markets":[{"pid":9,"planet":"Mars","goods":[
  {"good":"ore","buy":12,"sell":10,"stock":500,"made":true},
  {"good":"food","name":"Food rations","buy":"x","sell":7.6,"stock":false,"made":0,"wanted":1}]}],
  "hold":{"ship":"Kestrel","used":30,"cap":1200,"cargo":{"ore":20,"food":10}},"credits":1234567},
"missions":{"active":{"title":"Convoy","credits":900,"xp":250,"objectives":["Meet","Load","Fly","Unload"],"step":2},
  "offers":[{"giver":3,"mission":"m1","title":"Escort","credits":50,"xp":5,"first":"Go to Mars"},
  {"giver":"G-1","mission":7,"title":"Survey","credits":"many","xp":true,"first":"Scan Io"}]},
"defense":{"stations":[
  {"id":21,"name":"Bastion","cls":"ODP","guns":"2 beams","linked":true,"colony":"New Hope","pattern_name":"Ring",
   "auto":true,"mode":"deploy","moving":true,"ask":false},
  {"id":22,"name":"Warden","cls":"ODP","guns":"1 torp","linked":false,"can_link":true,"link_to":"Port Sun",
   "pattern_name":"Wall","auto":true,"mode":"park","moving":false},
  {"id":23,"name":"Sentinel","cls":"Station","guns":"4 beams","linked":true,"colony":"New Hope",
   "pattern_name":"Wall","auto":false,"mode":"park","ask":true},
  {"id":"S-3","name":"Keep","cls":"Station","guns":"","linked":1,"colony":"Port Sun","mode":"deploy","ask":true}],
  "patterns":[{"key":"ring","label":"Ring","name":"Orbital ring","brief":"Even spacing"},
  {"key":"wall","label":"Wall","name":"Shield wall","brief":"Faces the sun"},
  {"key":"ring","label":"Ring2","name":"Late ring","brief":"The later one"}],"error":""}})";

// Aboard at a panel in reach: sockets empty and worn, good with a bool bonus, worn and patched without a bonus,
// twice the same text; every colour of the systems table; a fabricator in reach with six tier names for one
// family, none for another and a stock for only the first tier; a parts bag and the crew.
inline constexpr char kPanelNear[] = R"({"aboard":true,"ship":"Pegasus",
"unit":{"kind":"panel","code":"ENG-2","label":"Warp core","deck":3,"near":true,"wired":true,"socks":[
  {"n":1,"name":"Emitter","empty":true,"worn":true,"bag":2,"store":0},
  {"n":2,"name":"Coil","q":80,"b":true,"hp":40,"mhp":50},
  {"n":3,"name":"Lens","q":55.7,"hp":9,"mhp":50,"pat":1,"worn":true},
  {"n":4,"name":"Twin","q":1,"b":-2.5,"hp":1,"mhp":1},
  {"n":4,"name":"Twin","q":1,"b":-2.5,"hp":1,"mhp":1}]},
"fams":[
  {"name":"Shields","fitted":true,"live":true,"cap":100,"miss":2,"tot":6,"worn":1},
  {"name":"Sensors","fitted":true,"live":false,"cap":99.9,"miss":0,"tot":4,"worn":1},
  {"name":"Cloak","fitted":false,"cap":"full","miss":0,"tot":0,"worn":0}],
"fab":{"have":true,"deck":5,"near":true,"parts":12,"cap":40,"jobs":1,"queue_max":3,
  "raw":[{"name":"metal","n":30,"cap":100},{"name":"crystal","n":2,"cap":10}],
  "stock":{"shields":[3,0,0,0,5,5]},"can":{"shields":[false,true,0,1,1,1]}},
"parts":{"shields":["Grid I","Grid II","Grid III","Grid IV","Grid V","Grid VI"],"sensors":[]},
"bag":[{"name":"Spanner","q":70,"b":true,"hp":12},{"name":"Fuse","q":3,"hp":1}],
"crew":["Anya  helm","Raj  engineering",5]})";

// The same panel out of reach and not wired; no fabricator, an empty bag.
inline constexpr char kPanelFar[] = R"({"aboard":true,"ship":"Pegasus",
"unit":{"kind":"panel","code":"ENG-2","label":"Warp core","deck":3,"near":false,"wired":false,"socks":[
  {"n":2,"name":"Coil","q":80,"b":1.25,"hp":40,"mhp":50}]},
"fams":[],"fab":{"have":false},"bag":[]})";

// At the fabricator, which is out of reach.
inline constexpr char kFabFar[] = R"({"aboard":true,"ship":"Pegasus",
"unit":{"kind":"fab","label":"Main fabricator","deck":5},
"fab":{"have":true,"deck":5,"near":false,"parts":1,"cap":2,"jobs":0,"queue_max":3,"raw":[],
  "stock":{"hull":[4]},"can":{"hull":[true]}},
"parts":{"hull":["Plate"]}})";

inline constexpr char kOff[] = R"({"off":true,"aboard":true,"ship":"Pegasus"})";
inline constexpr char kNotAboard[] = R"({"aboard":false})";
inline constexpr char kNotAboardMsg[] = R"({"aboard":false,"msg":"You are on Mars."})";
// A unit that is neither a panel nor the fabricator, and one that is no object.
inline constexpr char kOddUnit[] = R"({"aboard":true,"ship":"Pegasus","unit":{"kind":"cabinet","label":"x"}})";
inline constexpr char kUnitList[] = R"({"aboard":true,"unit":["panel"]})";

}  // namespace test
