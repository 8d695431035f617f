#pragma once
// Sources of the space view's programs. Names ending in FS are fragment bodies that go behind the lighting chunk
// (render::WithAtmos); the others are whole sources.
namespace render::space {

extern const char* const kHullFS;
extern const char* const kShipVS;  // generated hulls, turrets and planets: aPos, aNrm, aCol, aUV
extern const char* const kShipFS;
extern const char* const kPlanetFS;
extern const char* const kAtmoFS;
extern const char* const kFxFragment;  // whole source

}  // namespace render::space
