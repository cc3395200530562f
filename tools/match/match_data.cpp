// The kept sample data: folder "sample-<stamp>" beside the program, where the stamp names this
// build of the program (its size and time), so a rebuilt program (whose sample builder may
// have changed) builds its own. A folder is built under a temporary name and renamed into
// place whole, so matches started together never read a half-written one: the first rename
// wins and the others drop theirs. Folders of other builds are removed.
#include "tools/match/match_data.h"
#include "platform/sys/sys.h"
#include "tools/sample_content/sample_builder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
const char Prefix[] = "sample-";

// This build of the program as 16 hex digits; empty when the program file cannot be read.
std::string ProgramStamp() {
    std::error_code e;
    const fs::path self = fs::read_symlink("/proc/self/exe", e);
    if (e) return std::string();
    const uintmax_t size = fs::file_size(self, e);
    if (e) return std::string();
    const auto time = fs::last_write_time(self, e).time_since_epoch().count();
    if (e) return std::string();
    char text[17];
    snprintf(text, sizeof text, "%016llx", (unsigned long long)(uint64_t(time) * 1000003u ^ uint64_t(size)));
    return text;
}

void RemoveOtherBuilds(const fs::path& folder, const std::string& keep) {
    std::error_code e;
    for (const fs::directory_entry& d : fs::directory_iterator(folder, e)) {
        const std::string name = d.path().filename().string();
        if (name.rfind(Prefix, 0) == 0 && name.size() == sizeof Prefix - 1 + 16 && name != keep)
            fs::remove_all(d.path(), e);
    }
}
} // namespace

std::string KeptSampleFolder(std::string* reason) {
    const std::string stamp = ProgramStamp();
    const std::string here = SysGetProgramFolder();
    if (stamp.empty() || here.empty()) {
        *reason = "the program's own folder cannot be found";
        return std::string();
    }
    const fs::path folder = fs::path(here);
    const std::string name = Prefix + stamp;
    const fs::path kept = folder / name;
    std::error_code e;
    if (fs::is_directory(kept / "Data", e)) return kept.string();
    std::string building = (folder / (std::string(Prefix) + "building-XXXXXX")).string();
    if (!mkdtemp(building.data())) {
        *reason = "cannot write in " + folder.string();
        return std::string();
    }
    if (!BuildSampleContent(building, reason)) {
        fs::remove_all(building, e);
        return std::string();
    }
    fs::rename(building, kept, e);
    if (e) fs::remove_all(building, e); // another match kept its own first
    if (!fs::is_directory(kept / "Data", e)) {
        *reason = "cannot keep the sample data in " + kept.string();
        return std::string();
    }
    RemoveOtherBuilds(folder, name);
    return kept.string();
}
