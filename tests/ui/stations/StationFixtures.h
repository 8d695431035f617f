#pragma once
// "station" replies of the fleet-command service for the command station's panels.
namespace test {

// Twelve contacts of every kind (the tenth nearest at 1.0, two beyond it, the server's own selection on "Drifter"),
// a locked target that is not in the list with three shields, four shield facings (one off), seven weapons, the
// menus with duplicate and broken entries, and officers on and off duty.
inline constexpr char kFullStation[] = R"({"ok":true,"can":true,"ship":"Pegasus","system":"Sol",
"sel":{"id":9,"name":"Drifter","can":true},
"station":{"ship":"Pegasus",
 "contacts":[
  {"id":7,"name":"Raider Alpha","kind":"hostile","dx":0.3,"dz":0.4,"range_km":1500000,"hull":62,"cls":"Raptor",
   "bearing":34.9,"who":"Vex","weapons":3,"shields":[{"f":"FWD","pct":80},{"f":"AFT","pct":20}]},
  {"id":9,"name":"Drifter","kind":"unknown","dx":-0.6,"dz":0.8,"range_km":999999,"hull":"heavy","sel":true},
  {"id":11,"name":"Terra Starbase","kind":"station","dx":0.05,"dz":0,"hull":100,"dock":true},
  {"id":12,"name":"Ceres Yard","kind":"station","dx":0,"dz":-0.1,"range_km":120000,"dock":false},
  {"id":13,"name":"Lunar Depot","kind":"station","dx":-0.15,"dz":0,"range_km":200000},
  {"id":14,"name":"Vindicator","kind":"fleet","dx":0.2,"dz":0,"range_km":300000,"hull":100},
  {"id":15,"name":"Lantern","kind":"friend","dx":0,"dz":0.25,"range_km":400000,"hull":30,"who":"Jory Tamsin"},
  {"id":16,"name":"Terran patrol","kind":"navy","dx":0.3,"dz":0,"range_km":450000},
  {"id":17,"name":"Freighter Nine of the Outer Belt","kind":"civilian","dx":0,"dz":-0.35,"range_km":520000},
  {"id":18,"name":"Scout","kind":"hostile","dx":-0.4,"dz":0,"range_km":600000},
  {"id":19,"name":"Far Probe","kind":"unknown","dx":1.02,"dz":0,"range_km":1020000},
  {"id":3000000000,"name":"Deep Hauler","kind":"fleet","dx":0,"dz":-1.05,"range_km":1050000}],
 "target":{"id":900,"name":"Ghost Ship","kind":"hostile","cls":"Wraith","range_km":2500000,"bearing":-12,
  "hull":55,"locked":true,"weapons":5,
  "shields":[{"f":"FWD","pct":70},{"f":"AFT","pct":40},{"f":"PORT","pct":10}]},
 "readouts":{"system":"Sol","sensors":"ACTIVE","sensors_on":true,"alert":2,"hull":96,"power":88,"where":"in Sol",
  "hyper":false,"speed":3.25,
  "shields":[{"f":"FWD","pct":92,"on":true},{"f":"STBD","pct":100},{"f":"AFT","pct":30,"on":false},
   {"f":"PORT","pct":"x"}],
  "weapons":[{"kind":"missile","pct":50,"on":false},{"kind":"beam","pct":100,"on":true},{"kind":"torpedo","pct":75},
   {"kind":"beam","pct":90},{"kind":"missile","pct":100,"on":true},{"kind":"beam","pct":11},{"kind":"beam"}]},
 "menus":{
  "helm":[["Report","report"],["All stop","all stop"]],
  "tactical":[["Report","report"],["Broken"],["Empty",""],["Report","report fully"],[5,"numbered"],"loose"],
  "science":[["Scan","scan"]],
  "engineering":[["Report","report"]],
  "comms":[]},
 "officers":{"helm":{"name":"Anya","on":true},"tactical":{"name":"Pim Adler"},
  "science":{"name":"Dr. Lee","on":false},"engineering":{"name":"Raj","on":1},"ops":{"name":7,"on":true},
  "comms":null}}})";

// Readouts with power only, no shields and no weapons; no contacts and no target.
inline constexpr char kBareReadouts[] = R"({"can":true,"station":{"ship":"Pegasus",
 "readouts":{"power":80,"sensors":"PASSIVE","sensors_on":null,"hyper":true,"speed":3.2}}})";

// Contacts whose members have the wrong kinds, and items that are no contacts at all.
inline constexpr char kWrongContacts[] = R"({"can":true,"station":{"contacts":[
 {"id":"7","name":5,"kind":3,"dx":"1","dz":null,"range_km":"far","hull":"x","sel":"yes","target":[1],
  "shields":{"f":1},"weapons":"3","bearing":"N","cls":4,"who":[],"dock":"no"},
 42,"str",[1,2],
 {"id":-5,"dx":true,"dz":{},"name":"%s%n%s","kind":"station","shields":[1,null,{"pct":"x","f":2}]}],
 "target":{"id":"x","name":["y"],"kind":{},"locked":"yes","shields":7,"hull":true},
 "readouts":{"shields":[3,{"on":null}],"weapons":{"kind":"beam"},"power":"full","hull":"x","speed":"fast"},
 "menus":{"helm":{"a":["Report","report"]},"science":[[1,2],["%s%n",null]]},
 "officers":{"helm":"Anya","science":[],"comms":{"on":true}}}})";

// A "sensors" map round Sol (id 1): named stars (Procyon at 3.1 ly and Sirius at 4.2), catalogue-like ones (a prefix,
// three digits), one with two digits, an unnamed one, a star without an id; hostile ships (three at Procyon), navy,
// players and a fleet ship on its way to Sirius; names that are no ids, one for a system off the map, and one that
// is not a string.
inline constexpr char kSensorsMap[] = R"({"ok":true,"range":40,"here":1,"here_name":"Sol",
"stars":[[0,0,1],[3.1,0,103],[0,-4.2,102],[-20,20,101],[-25,-15,104],[25,15,105],[15,-25,106],[-30,0,107],
 [30,-5,108],[5,30,109],[12,-8],[3,3,110],[9,9,103]],
"labels":{"1":"Sol","101":"Alpha Centauri","102":"Sirius","103":"Procyon","104":"Gl 581","105":"Wolf 359",
 "107":"Kepler 22","108":"Vega","109":"HD 10700","200":"Barnard","x9":"Bad","99999999999":"Huge","1e2":"Sci",
 "110":7},
"hostile":[{"sys":103,"n":3},{"sys":106,"n":1},{"sys":555,"n":4}],
"navy":[{"sys":104,"own":true},{"sys":107}],
"players":[{"sys":101}],
"fleet":[{"id":74000003,"name":"Dauntless","x":-20,"z":20,"dest":102},{"name":"Lost","x":10,"z":10,"dest":777}]})";

// "sysinfo" replies: a known star with four detail rows (an array of an object, a string and a number), one the
// service does not know, and one whose members have every odd kind.
inline constexpr char kSysinfoAster[] = R"({"ok":true,"name":"Aster","spectral":"G2","dist":4.2,
"planets":[{"name":"Aster"},"belt",3],"stations":2,"colonies":"none","note":"quiet"})";
inline constexpr char kSysinfoUnknown[] = R"({"ok":false,"name":"Nowhere","spectral":"K1","dist":9})";
inline constexpr char kSysinfoOdd[] = R"({"ok":1,"name":["x"],"spectral":7,"dist":"far","planets":null,
"fleet":[{"name":5},{"x":1},true,null,[1],-2.7,"%s%n"],"hostile":1e300,"navy":true,"players":{"name":"x"},
"note":"late"})";

// An armrest state: seven ships (fleet ships, free ones, one still being built, one of another commander, one far
// off, an id above 2^31), the second fleet active with two ships following, a locked fleet with ships, an open empty
// one, friends, a locked target, five log lines (one a number) and a refusal.
inline constexpr char kArmrestState[] =
    R"({"ok":true,"can":true,"why":"Orders are refused while the fleet is in the Veil nebula - hold",
"faction":"Alliance","ship":"Pegasus","system":"Sol","active":2,"fleet_size":6,
"tf":{"no":2,"n":2,"roe":"follow","label":"Follow me"},
"friends":[{"sid":3000000001,"name":"Lantern"},{"sid":5}],
"target":{"name":"Raider"},
"sel":{"name":"Resolute","auto":true,"can":true},
"lines":["one","two",7,"four","five"],
"ships":[
 {"id":74000001,"name":"Vindicator","where":"Sol","doing":"escort","hull":100,"mine":true,"fleet":1,"here":true,"ready":true},
 {"id":74000002,"name":"Resolute","where":"Sol","doing":"awaiting orders","hull":50,"here":true,"ready":true},
 {"id":74000003,"name":"Yard Hull 7","where":"Sol","doing":"building","hull":12,"here":true,"ready":false},
 {"id":74000004,"name":"Sentinel","where":"Sol","doing":"fleet of Cmdr Pell","hull":64,"here":true,"ready":true,"other":true},
 {"id":3000000000,"name":"Deep Hauler of the Outer Belt","where":"Alpha Centauri","doing":"hauling ore to the yards of the belt","hull":80,"mine":true,"fleet":2},
 {"id":74000006,"name":"Far Scout","where":"Vega","doing":"patrolling","hull":35,"ready":true},
 {"id":74000007,"name":"Seventh","where":"Sol","doing":"idle","hull":90,"mine":true,"fleet":2}],
"fleets":[{"no":1,"n":1,"max":6},{"no":2,"n":2,"max":4},{"no":3,"n":0,"locked":true},{"no":4,"n":0},
 {"no":5,"n":3,"locked":true}]})";

}  // namespace test
