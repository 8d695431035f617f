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

}  // namespace test
