// Damaged index files. The first byte chooses the index (0 characters, 1 stages, 2 missions);
// the rest is the file. A character file "c.chr", a stage file "s.stg" and a mission pack
// with the entries "m0" and "m1" are there for the index to name.
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "shell/index_files.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/index_writer.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempFolder dir(true);
    static bool ready = WriteFileBytes(dir.File("c.chr"), MakeCharaFile("C", "c.x")) &&
                        WriteFileBytes(dir.File("s.stg"), MakeStageFile("s.x")) &&
                        WriteTestPack(dir.File("Data/MissionData.gdp"),
                                      {{"m0", MakeMissionHead({"M0", 1, {"a", "b", "c", "d", "e"}})},
                                       {"m1", "\"M1\" 2 \"x\"\n"}}) &&
                        GetPackFiles()[PACK_MISSIONDATA].Open("Data\\MissionData.gdp");
    if (!ready || size < 1) return 0;
    static const char* const files[] = {"Data/CharaUnity.dat", "Data/StageUnity.dat",
                                        "Data/MissionUnity.dat"};
    static int (*const loaders[])() = {LoadCharaUnity, LoadStageUnity, LoadMissionUnity};
    const int which = data[0] % 3;
    if (!WriteFileBytes(dir.File(files[which]),
                        std::string(reinterpret_cast<const char*>(data + 1), size - 1)))
        return 0;
    loaders[which]();
    ReleaseIndexFiles();
    return 0;
}
