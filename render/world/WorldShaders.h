#pragma once
// GLSL of the world programs. Names ending in VS are whole vertex sources; fragment texts
// ending in Body go behind the lighting chunk (render::WithAtmos); the others are whole sources.

namespace render {

extern const char* const kGroundVS;    // terrain and deck meshes in world coordinates
extern const char* const kObjectVS;    // untextured models, boxes, spheres, buildings
extern const char* const kWaterVS;     // the water grid carried to the view
extern const char* const kPlantVS;     // instanced plants with wind and distance fade
extern const char* const kPositionVS;  // position only, for shadow maps

extern const char* const kTerrainBody;
extern const char* const kWorldTexBody;
extern const char* const kObjectBody;
extern const char* const kBuildingBody;
extern const char* const kSkyFS;  // body text like the others
extern const char* const kWaterBody;
extern const char* const kPlantBody;
extern const char* const kLeafDepthFS;
extern const char* const kEmptyFS;
extern const char* const kDeckBody;  // deck surfaces by material code and parameter
extern const char* const kBackdropFS;

}  // namespace render
